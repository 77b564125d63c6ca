/*
 * Joins an optional blank, the phrase for the original or target list, the count and a fixed
 * suffix.
 */
#include "numbers/ListCountText.h"

namespace qorvane {

std::string listCountText(CountedList list, std::size_t n, CountIndent indent)
{
    std::string text = indent == CountIndent::Blank ? " " : "";
    text += list == CountedList::Original ? "当前原始号码框内有" : "当前目标号码框内有";
    text += std::to_string(n);
    text += "个手机号码";
    return text;
}

} // namespace qorvane
