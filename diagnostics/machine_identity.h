// The anonymous identifier of this computer that the feedback link carries: the MD5 digest
// of six lines of hardware properties (disk serials, board serial, processor id, system
// serial, video controller, MAC addresses of PCI network adapters), read from sysfs and
// procfs under a root folder ("/" for the real machine, a fake tree in tests).
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace diagnostics {

// The values a hardware query yields, sorted in ascending byte order and joined as
// "|v1|v2|..."; empty when it yields nothing. `query` is a WQL-style text whose class
// chooses the source ("Select SerialNumber from Win32_BIOS"; the network adapter query
// selects adapters on the PCI bus with a MAC address); `property` the property read. A
// class or property without a source yields nothing.
std::string QueryWmiValues(std::string_view query, std::string_view property,
                           const std::filesystem::path& root = "/");

// The six lines, each trimmed of white space at both ends and ended by "\r\n".
std::string MachineIdentityText(const std::filesystem::path& root = "/");

// MD5 of `text` as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view text);

// The identifier of the machine under `root`, computed on the first call and kept.
class MachineIdentity {
 public:
  explicit MachineIdentity(std::filesystem::path root = "/") : root_(std::move(root)) {}
  std::string Id();

 private:
  std::filesystem::path root_;
  std::once_flag once_;
  std::string id_;
};

// The identifier of this machine, computed once per process.
std::string GetMachineId();

}  // namespace diagnostics
