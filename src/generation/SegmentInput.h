#pragma once

#include <string>
#include <string_view>

namespace qorvane {

inline constexpr const char* kEmptySegmentText = "请输入号码段！";
inline constexpr const char* kSegmentLengthText = "请输入7位数！";

/// The typed segment of the window "手工书写要导入的号码段", or why it is refused.
struct SegmentInputCheck {
    std::string segment; ///< the trimmed text when accepted
    std::string refusal; ///< kEmptySegmentText or kSegmentLengthText when refused

    bool accepted() const { return refusal.empty(); }
};

/// An empty box is refused; otherwise the text without surrounding blanks must be 7 bytes long
/// in the users' GBK encoding (a double-byte character counts 2). Nothing else is tested: the
/// box itself takes digits only.
SegmentInputCheck checkTypedSegment(std::string_view text);

} // namespace qorvane
