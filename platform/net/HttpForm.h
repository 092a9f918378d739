#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A form body in application/x-www-form-urlencoded, the fields in the order they were added.
class HttpForm {
public:
    void AddField(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
    // name=value pairs joined by '&', names and values escaped.
    std::string Encode() const;

    // Percent-escapes everything but the unreserved characters (letters, digits, "-._~"), so
    // that the text stays one value of a query or a form whatever it holds.
    static std::string Escape(std::string_view text);

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};
