/*
 * Prints the usage text: a header, then one row per kUsage entry with the command padded to thirty
 * columns, then a note on unknown commands.
 */
#include "app/usage.h"

#include <string_view>

namespace app {
namespace {

// One line per mode or command: how it is written, and what it does.
struct UsageLine {
  std::string_view command;
  std::string_view does;
};

// A row with an empty command continues the text of the row above, aligned under its description.
constexpr UsageLine kUsage[] = {
    {"(no command)", "open the settings window"},
    {"/install", "open the settings window (run by the installer)"},
    {"/cfgwizard", "open the first-run configuration wizard"},
    {"/about", "open the About dialog"},
    {"/symbols, symbols", "open the symbol picker"},
    {"/try", "open the preview box: type with the deployed settings"},
    {"/deploy", "deploy the engine's configurations into the user data folder"},
    {"/dict", "update the installation's dictionaries and user data"},
    {"/sync", "synchronise the user data with the sync folder"},
    {"/utildict", "accepted and ignored"},
    {"/setcfg, setcfg OPTION...", "change settings: --wubipinyin wubi|pinyin, --defaultime 1,"},
    {"", "--clearhotkey, --user_experience_program 1|0 [--update_now 1]"},
    {"/getcfg, getcfg", "accepted; reads nothing"},
    {"compile_imports", "compile the imported pinyin word lists (run by the settings window)"},
    {"/try --serve", "the preview's engine, spoken to on standard input and output"},
    {"", "(run by the settings window)"},
    {"/transferconfig02", "carry the settings of an earlier version over"},
    {"PACKAGE.qzs [/silent]", "install a skin package and make it the current skin"},
    {"/regskinfile, /unregskinfile", "register or remove the .qzs file type"},
    {"/rebuildskinlistfile", "rebuild the list of installed skins"},
    {"/symbols --scale PERCENT", "the symbol picker at that display scale (100 to 2000)"},
    {"/install --page PAGE", "the settings window on that page: page_normal, page_waiguan,"},
    {"", "page_dict, page_gaoji or page_about"},
};

}  // namespace

void PrintUsage(std::ostream& out) {
  out << "Usage: tovirinput-deployer [COMMAND [OPTION...]]\n\n";
  for (const UsageLine& line : kUsage) {
    out << "  " << line.command;
    // Pads to column 30 after the two-space indent, so "/symbols --scale PERCENT" (24 characters)
    // gets 6 spaces. A command of 30 characters or more would get none, and its text would follow
    // directly.
    for (auto n = line.command.size(); n < 30; ++n) out << ' ';
    out << line.does << '\n';
  }
  // The -10 here is only text; the code actually returned comes from base::kExitUnrecognised.
  out << "\nAn unknown command prints this text and ends with exit code -10.\n";
}

}  // namespace app
