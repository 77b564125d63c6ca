#pragma once

#include <exception>
#include <string>

namespace qorvane {

class MessageBox;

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

/// Shows `error` in a message box the way the program-wide handler does, for an error caught
/// where the program carries on (a page's worker that failed).
void showRuntimeError(MessageBox& messages, std::exception_ptr error);

} // namespace qorvane
