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
