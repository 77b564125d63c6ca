find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets WebEngineWidgets Test)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(UCHARDET REQUIRED IMPORTED_TARGET uchardet)

set(CMAKE_AUTOMOC ON)
