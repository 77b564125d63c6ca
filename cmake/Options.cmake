# Every target links qorvane_options: language level, warnings and Qt strictness in one place.
add_library(qorvane_options INTERFACE)
target_compile_features(qorvane_options INTERFACE cxx_std_20)
target_compile_options(qorvane_options INTERFACE
    -Wall -Wextra -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(qorvane_options INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QORVANE_VERSION="${PROJECT_VERSION}")

if(QORVANE_SANITIZE)
    string(REPLACE ";" "," _san "${QORVANE_SANITIZE}")
    target_compile_options(qorvane_options INTERFACE -fsanitize=${_san} -fno-omit-frame-pointer)
    target_link_options(qorvane_options INTERFACE -fsanitize=${_san})
endif()

if(QORVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QORVANE_FUZZ needs clang (libFuzzer)")
    endif()
    # Coverage for libFuzzer in every library; the fuzz targets add the fuzzer's main. A report
    # of undefined behaviour stops the run like a crash, so the input is kept.
    target_compile_options(qorvane_options INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    target_link_options(qorvane_options INTERFACE -fsanitize=address,undefined)
endif()
