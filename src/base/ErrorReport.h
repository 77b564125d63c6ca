#pragma once

#include <exception>
#include <string>

namespace qorvane {

/// What the program-wide error handler shows for an error that escaped an event handler.
struct RuntimeError {
    int code = 0;
    std::string text;
};

/// Describes an exception: a system error keeps its number, running out of memory is 7,
/// anything else is 1; the text is what the exception says.
RuntimeError describeException(std::exception_ptr error);

/// "错误ID：<code>\n错误信息：\n    <text>"
std::string formatRuntimeError(const RuntimeError& error);

} // namespace qorvane
