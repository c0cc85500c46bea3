#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brindlow {

// A monitor's identity from the start of its EDID base block: manufacturer, product and serial number
// (bytes 8 to 15) in hex, with the connector added when the serial is zero, so two identical panels
// without serial numbers still differ. None when the block is too short to hold them.
std::optional<std::string> edidIdentity(std::span<const unsigned char> edid, std::string_view connector);

}  // namespace brindlow
