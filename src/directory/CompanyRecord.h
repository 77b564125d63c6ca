#pragma once

#include <array>
#include <string>

namespace qorvane {

/// One company contact record cut out of a company page: nine texts (UTF-8), empty where the
/// page's layout does not give the field.
struct CompanyRecord {
    static constexpr std::size_t kFieldCount = 9;
    /// 公司名称, 联系人, 性别, 职务, 手机, 电话, 传真, 地址, 邮编
    static const std::array<const char*, kFieldCount> kFieldTitles;

    std::string company;  ///< 公司名称
    std::string contact;  ///< 联系人
    std::string sex;      ///< 性别
    std::string title;    ///< 职务
    std::string mobile;   ///< 手机
    std::string phone;    ///< 电话
    std::string fax;      ///< 传真
    std::string address;  ///< 地址
    std::string postcode; ///< 邮编

    /// The nine texts in their order.
    std::array<const std::string*, kFieldCount> fields() const
    {
        return {&company, &contact, &sex, &title, &mobile, &phone, &fax, &address, &postcode};
    }

    bool operator==(const CompanyRecord&) const = default;
};

} // namespace qorvane
