/*
 * Turns a caught exception into a numbered message: describeException picks the code and text,
 * formatRuntimeError lays them out, and showRuntimeError passes the result to the message box.
 */
#include "base/ErrorReport.h"

#include <new>
#include <system_error>
#include <utility>

#include "base/Prompts.h"

namespace qorvane {

RuntimeError describeException(std::exception_ptr error)
{
    try {
        // Rethrowing lets the catch clauses sort by type; system_error and bad_alloc must precede
        // std::exception, which they derive from.
        std::rethrow_exception(error);
    } catch (const std::system_error& e) {
        return {e.code().value(), e.what()};
    } catch (const std::bad_alloc& e) {
        return {7, e.what()};
    } catch (const std::exception& e) {
        return {1, e.what()};
    } catch (...) {
        return {1, "unknown error"};
    }
}

std::string formatRuntimeError(const RuntimeError& error)
{
    return "错误ID：" + std::to_string(error.code) + "\n错误信息：\n    " + error.text;
}

void showRuntimeError(MessageBox& messages, std::exception_ptr error)
{
    messages.show(formatRuntimeError(describeException(std::move(error))));
}

} // namespace qorvane
