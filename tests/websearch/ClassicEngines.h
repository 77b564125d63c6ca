#pragma once

#include <string>
#include <string_view>

#include "websearch/SearchEngines.h"

namespace qorvane::test {

/// The shipped engines.ini with the engines of 2012 turned on and today's off: how a user who
/// needs the old walk sets it up, and how tests keep every walk on loopback (the old engines'
/// hosts come from sys.ini).
inline std::string classicEnginesIni()
{
    std::string text(enginesTemplate());
    for (std::size_t at = 0; (at = text.find("启用=", at)) != std::string::npos;) {
        at += std::string_view("启用=").size();
        text[at] = text[at] == '1' ? '0' : '1';
    }
    return text;
}

} // namespace qorvane::test
