/*
 * Tests the machine identity built from hardware values read under a root folder. QueryWmiValues
 * answers a few WMI-style queries from a fake sysfs and procfs tree. MachineIdentityText joins six
 * such answers into CRLF-ended lines, and MachineIdentity keeps the MD5 hex digest of that text.
 * FakeMachine writes files, folders and symlinks under a temporary root, so each test controls
 * what the queries find, and each answer is a run of values each preceded by a bar, empty when
 * nothing matches. The last test checks ScrambledText, which holds a literal as scrambled bytes
 * until Reveal.
 */
#include "diagnostics/machine_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "diagnostics/scrambled_text.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteFile;

// A fake sysfs/procfs tree under a temporary root.
class FakeMachine {
 public:
  const fs::path& root() const { return dir_.path(); }
  // Creates the parent folders first, so any nested path can be written in one call.
  void File(const std::string& path, const std::string& content) {
    fs::create_directories((root() / path).parent_path());
    WriteFile(root() / path, content);
  }
  void Dir(const std::string& path) { fs::create_directories(root() / path); }
  void Link(const std::string& path, const std::string& target) {
    fs::create_directories((root() / path).parent_path());
    fs::create_symlink(target, root() / path);
  }
  // A disk whose serial sits in `attribute` (relative to /sys/block/<name>).
  void Disk(const std::string& name, const std::string& attribute, const std::string& serial) {
    // The device folder makes the disk count as backed by hardware; loop0 in the disk test has
    // none and is left out.
    Dir("sys/block/" + name + "/device");
    File("sys/block/" + name + "/" + attribute, serial);
  }
  // A network interface with its device on `bus` ("pci", "usb", or "" for a virtual one).
  void Net(const std::string& name, const std::string& bus, const std::string& mac) {
    // Both bus folders always exist, so the subsystem links resolve whichever bus the interface
    // uses.
    Dir("sys/bus/pci");
    Dir("sys/bus/usb");
    std::string dev;
    if (bus == "pci") {
      // Each PCI or USB device takes a fresh slot number, starting at 3, so no two interfaces
      // share a device folder.
      dev = "sys/devices/pci0000:00/0000:00:0" + std::to_string(next_slot_++) + ".0";
      // From sys/devices/pci0000:00/0000:00:03.0, three levels up is sys, so the link lands on
      // sys/bus/pci; the USB device sits one level deeper and needs four.
      Link(dev + "/subsystem", "../../../bus/pci");
    } else if (bus == "usb") {
      dev = "sys/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(next_slot_++);
      Link(dev + "/subsystem", "../../../../bus/usb");
    } else {
      dev = "sys/devices/virtual";
    }
    std::string net = dev + "/net/" + name;
    File(net + "/address", mac + "\n");
    // Virtual interfaces get no device link.
    if (!bus.empty()) Link(net + "/device", "../..");
    // substr(4) drops the leading sys/; two levels up from sys/class/net/<name> is sys again, so
    // the link reaches the interface folder.
    Link("sys/class/net/" + name, "../../" + net.substr(4));
  }

 private:
  TempDir dir_;
  int next_slot_ = 3;
};

// Runs the query against the fake tree instead of the real root.
std::string Query(const FakeMachine& m, const char* query, const char* property) {
  return diagnostics::QueryWmiValues(query, property, m.root());
}

constexpr char kMacQuery[] =
    "SELECT * FROM Win32_NetworkAdapter WHERE (MACAddress IS NOT NULL) AND "
    "(PNPDeviceID LIKE 'PCI%')";

TEST(QueryWmiValues, NetworkAdaptersOnThePciBusSortedWithBars) {
  FakeMachine m;
  m.Net("eth0", "pci", "00:11:22:33:44:55");
  m.Net("enp2s0", "pci", "00:0a:0b:0c:0d:0e");
  m.Net("enx001", "usb", "02:00:00:00:00:01");
  m.Net("lo", "", "00:00:00:00:00:00");
  // Only PCI adapters count, so the USB and loopback ones drop out; MACs come back upper-cased and
  // sorted, 00:0A before 00:11, each after a bar.
  EXPECT_EQ(Query(m, kMacQuery, "MACAddress"), "|00:0A:0B:0C:0D:0E|00:11:22:33:44:55");
}

TEST(QueryWmiValues, DiskSerialsFromEachSourceTheKernelOffers) {
  FakeMachine m;
  m.Disk("vda", "serial", "VIRT-7\n");
  m.Disk("nvme0n1", "device/serial", "S4EW NX0N\n");
  // SCSI unit serial page: code 0x80, length 6.
  m.Disk("sdb", "device/vpd_pg80", std::string("\x00\x80\x00\x06WD-123", 10));
  // Only udev knows this one.
  m.Dir("sys/block/sda/device");
  // The dev file gives major:minor 8:0, which names the udev record b8:0, whose ID_SERIAL_SHORT is
  // the serial.
  m.File("sys/block/sda/dev", "8:0\n");
  m.File("run/udev/data/b8:0", "S:disk/by-id/x\nE:ID_SERIAL_SHORT=ZA1B2C\nE:ID_BUS=ata\n");
  // Devices without hardware behind them do not count.
  m.File("sys/block/loop0/serial", "LOOP\n");
  // The query keywords match regardless of case, and the serials come back sorted with their
  // trailing newlines removed.
  EXPECT_EQ(Query(m, "Select SerialNumber from win32_physicalmedia", "SerialNumber"),
            "|S4EW NX0N|VIRT-7|WD-123|ZA1B2C");
}

TEST(QueryWmiValues, ClassesWithoutASourceYieldNothing) {
  FakeMachine m;
  m.File("sys/class/dmi/id/board_serial", "B-1\n");
  // The board serial comes from the DMI board_serial file. A property of that class with no
  // source, a class with no source, and text that is no query all give an empty string.
  EXPECT_EQ(Query(m, "Select SerialNumber from Win32_BaseBoard", "SerialNumber"), "|B-1");
  EXPECT_EQ(Query(m, "Select SerialNumber from Win32_BaseBoard", "Manufacturer"), "");
  EXPECT_EQ(Query(m, "Select Name from Win32_Fan", "Name"), "");
  EXPECT_EQ(Query(m, "not a query", "SerialNumber"), "");
}

struct CpuCase {
  const char* name;
  std::string cpuinfo;
  std::string expected;
};

const char kIntelFlags[] =
    "fpu vme de pse tsc msr pae mce cx8 apic sep mtrr pge mca cmov pat pse36 clflush dts acpi "
    "mmx fxsr sse sse2 ss ht tm pbe syscall nx pdpe1gb rdtscp lm constant_tsc";
const char kAmdFlags[] =
    "fpu vme de pse tsc msr pae mce cx8 apic sep mtrr pge mca cmov pat pse36 clflush mmx fxsr "
    "sse sse2 ht syscall nx mmxext fxsr_opt";

// Builds one processor block of /proc/cpuinfo; `package` fills physical id, which groups logical
// processors into packages.
std::string Processor(int n, int package, const char* vendor, int family, int model, int stepping,
                      const char* flags) {
  return "processor\t: " + std::to_string(n) + "\nvendor_id\t: " + vendor +
         "\ncpu family\t: " + std::to_string(family) + "\nmodel\t\t: " + std::to_string(model) +
         "\nmodel name\t: Some CPU\nstepping\t: " + std::to_string(stepping) +
         "\nphysical id\t: " + std::to_string(package) + "\nflags\t\t: " + flags + "\n\n";
}

class ProcessorIdTest : public testing::TestWithParam<CpuCase> {};

TEST_P(ProcessorIdTest, RebuildsTheFirmwareProcessorIdPerPackage) {
  FakeMachine m;
  m.File("proc/cpuinfo", GetParam().cpuinfo);
  // There is one value per physical package, each the EDX flags word followed by the EAX signature
  // in hex, so three Intel processors on two packages give two values; a cpuinfo without x86
  // fields gives nothing.
  EXPECT_EQ(Query(m, "Select ProcessorId from Win32_Processor", "ProcessorId"),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cpus, ProcessorIdTest,
    testing::Values(
        // Family 6 model 158 stepping 10: CPUID 1 gives EAX 000906EA, EDX BFEBFBFF.
        CpuCase{"TwoIntelPackages",
                Processor(0, 0, "GenuineIntel", 6, 158, 10, kIntelFlags) +
                    Processor(1, 0, "GenuineIntel", 6, 158, 10, kIntelFlags) +
                    Processor(2, 1, "GenuineIntel", 6, 158, 10, kIntelFlags),
                "|BFEBFBFF000906EA|BFEBFBFF000906EA"},
        // Family 23 (extended family 8) model 113 (extended model 7): EAX 00870F10.
        CpuCase{"AmdExtendedFamily", Processor(0, 0, "AuthenticAMD", 23, 113, 0, kAmdFlags),
                "|178BFBFF00870F10"},
        CpuCase{"NotX86", "processor\t: 0\nBogoMIPS\t: 48.00\nCPU implementer\t: 0x41\n\n", ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(QueryWmiValues, VideoControllersNamedFromThePciDatabase) {
  FakeMachine m;
  // Writes the class, vendor and device files of one PCI device under sys/bus/pci/devices.
  auto device = [&](const std::string& slot, const char* cls, const char* vendor, const char* dev) {
    std::string base = "sys/bus/pci/devices/" + slot + "/";
    m.File(base + "class", std::string(cls) + "\n");
    m.File(base + "vendor", std::string(vendor) + "\n");
    m.File(base + "device", std::string(dev) + "\n");
  };
  device("0000:00:02.0", "0x030000", "0x8086", "0x3e92");
  device("0000:01:00.0", "0x030200", "0x1234", "0x1111");
  device("0000:00:1f.6", "0x020000", "0x8086", "0x15bc");  // a network card
  // Vendor lines start at column zero and device lines after one tab; neither the two-tab
  // subsystem line nor the comment is a name.
  m.File("usr/share/misc/pci.ids",
         "# comment\n8086  Intel Corporation\n\t15bc  Ethernet Connection\n"
         "\t3e92  CoffeeLake-S GT2 [UHD Graphics 630]\n\t\t1028 0869  subsystem\n"
         "8087  Intel Corporation\n");
  // Class 0x03xxxx marks a display controller, so the 0x02 network card is skipped. A known vendor
  // and device give both names joined by a space, and an unknown pair falls back to the generic
  // text with the 0x prefixes dropped.
  EXPECT_EQ(Query(m, "Select Description from Win32_VideoController", "Description"),
            "|Intel Corporation CoffeeLake-S GT2 [UHD Graphics 630]"
            "|PCI display controller 1234:1111");
}

struct LineCase {
  const char* name;
  std::vector<std::string> serials;
  std::string line;
};

class IdentityLineTest : public testing::TestWithParam<LineCase> {};

// The line is trimmed as a whole, so only the last value loses its trailing blanks.
TEST_P(IdentityLineTest, TrimsOnlyTheEndsOfTheWholeLine) {
  FakeMachine m;
  int n = 0;
  for (const auto& serial : GetParam().serials) {
    // Disks vda, vdb and so on, one per serial, each with a trailing newline.
    m.Disk("vd" + std::string(1, static_cast<char>('a' + n++)), "serial", serial + "\n");
  }
  std::string text = diagnostics::MachineIdentityText(m.root());
  // Disk serials form the first of the six lines; the other five sources are empty, leaving bare
  // CRLFs.
  EXPECT_EQ(text, GetParam().line + "\r\n\r\n\r\n\r\n\r\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Serials, IdentityLineTest,
    testing::Values(LineCase{"TrailingBlanksOfTheLastValue", {"BBB", "ZZZ  "}, "|BBB|ZZZ"},
                    LineCase{"TrailingBlanksInside", {"AAA  ", "BBB"}, "|AAA  |BBB"},
                    LineCase{"NoValues", {}, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MachineIdentity, SixLinesInOrderAndTheirDigest) {
  FakeMachine m;
  m.Disk("vda", "serial", "D1\n");
  m.File("sys/class/dmi/id/board_serial", "  B1 \n");
  m.File("proc/cpuinfo", Processor(0, 0, "AuthenticAMD", 23, 113, 0, kAmdFlags));
  m.File("sys/class/dmi/id/product_serial", "S1\n");
  m.File("sys/bus/pci/devices/0000:00:02.0/class", "0x030000\n");
  m.File("sys/bus/pci/devices/0000:00:02.0/vendor", "0x1af4\n");
  m.File("sys/bus/pci/devices/0000:00:02.0/device", "0x1050\n");
  m.Net("eth0", "pci", "52:54:00:12:34:56");
  // The lines come in this order: disk serials, board serial, processor id, system serial, video
  // controllers and PCI MAC addresses. The board serial keeps its leading blanks and loses only
  // the trailing one.
  const std::string expected =
      "|D1\r\n|  B1\r\n|178BFBFF00870F10\r\n|S1\r\n|PCI display controller 1af4:1050\r\n"
      "|52:54:00:12:34:56\r\n";
  EXPECT_EQ(diagnostics::MachineIdentityText(m.root()), expected);
  // The identity is the MD5 hex digest of exactly that text.
  EXPECT_EQ(diagnostics::MachineIdentity(m.root()).Id(), diagnostics::Md5Hex(expected));
}

TEST(MachineIdentity, NothingReadableGivesTheDigestOfSixEmptyLines) {
  FakeMachine m;
  EXPECT_EQ(diagnostics::MachineIdentityText(m.root()), "\r\n\r\n\r\n\r\n\r\n\r\n");
  // Six empty lines still hash to a fixed digest, which differs from the digest of the empty
  // string checked next.
  EXPECT_EQ(diagnostics::MachineIdentity(m.root()).Id(), "4ef8164712f6491c2848e861336987b5");
  EXPECT_EQ(diagnostics::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(MachineIdentity, ComputedOnceThenKept) {
  FakeMachine m;
  m.File("sys/class/dmi/id/board_serial", "FIRST\n");
  diagnostics::MachineIdentity identity(m.root());
  // The first Id() reads the tree and keeps the result, so a later change to the board serial
  // leaves it as it was, while a new object reads the tree afresh.
  std::string first = identity.Id();
  EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
  m.File("sys/class/dmi/id/board_serial", "SECOND\n");
  EXPECT_EQ(identity.Id(), first);
  EXPECT_NE(diagnostics::MachineIdentity(m.root()).Id(), first);
}

TEST(MachineIdentity, TheRealMachineGivesSixLines) {
  std::string text = diagnostics::MachineIdentityText();
  size_t lines = 0;
  // Counts CRLF pairs, stepping past each one found.
  for (size_t pos = 0; (pos = text.find("\r\n", pos)) != std::string::npos; pos += 2) ++lines;
  EXPECT_EQ(lines, 6u) << text;
  EXPECT_EQ(diagnostics::GetMachineId(), diagnostics::Md5Hex(text));
}

TEST(ScrambledText, HeldScrambledAndRevealedWhole) {
  diagnostics::ScrambledText a(diagnostics::ScrambledLiteral("Select %s from %s"));
  diagnostics::ScrambledText b(diagnostics::ScrambledLiteral("Select %s from %s"));
  EXPECT_EQ(a.Reveal(), "Select %s from %s");
  // The held bytes are as long as the 17-character text but do not contain it, and two objects
  // made from the same literal hold different bytes.
  std::string held(a.held().begin(), a.held().end());
  EXPECT_EQ(held.size(), 17u);
  EXPECT_EQ(held.find("Select"), std::string::npos);
  EXPECT_NE(a.held(), b.held()) << "each text draws its own key";
}

}  // namespace
