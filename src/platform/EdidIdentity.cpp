/*
 * Formats eight bytes of an EDID block as hex text, and marks panels without a serial with their
 * connector.
 */
#include "platform/EdidIdentity.h"

namespace brindlow {

std::optional<std::string> edidIdentity(std::span<const unsigned char> edid, std::string_view connector) {
  if (edid.size() < 16) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  // Two digits per byte, high nibble first: 0x4C gives "4c", so sixteen characters come before any
  // suffix.
  for (std::size_t i = 8; i < 16; ++i) {
    text += kHex[edid[i] >> 4];
    text += kHex[edid[i] & 0x0F];
  }
  const bool noSerial = edid[12] == 0 && edid[13] == 0 && edid[14] == 0 && edid[15] == 0;
  if (noSerial && !connector.empty()) text.append(":").append(connector);
  return text;
}

}  // namespace brindlow
