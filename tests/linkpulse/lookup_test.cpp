// Init's browser and e-mail look-ups and FindProgram: which keys are asked for, in which
// order, and what the manager keeps of the answers.
#include <string>
#include <vector>

#include "link_fixture.h"
#include "platform/os/registry.h"

namespace linkpulse::testing {
namespace {

using Keys = std::vector<std::string>;
using Values = std::map<std::string, std::string, std::less<>>;

// The open command key of the "htmlfile" type, asked for when ".htm" answers "htmlfile"; a type
// with another name is followed to its own command key, as in the text/html case.
constexpr const char* kHtmCommand = "htmlfile\\shell\\open\\command";
// The e-mail program's key, asked for directly with no file-type step; its value is kept whole,
// arguments included, unlike a quoted browser path.
constexpr const char* kMailCommand = "mailto\\shell\\open\\command";

// system_ is the fake registry the manager reads: values holds the answers, queries records each
// key asked for, in order.
class Lookup : public LinkTest {};

// Each case runs Init on a fresh manager. In the first case ".htm" gives "htmlfile", its command
// is cut after the closing quote to "\"/opt/web browser/run\"", and the mail command stays "mailer
// %1". In the last case REGBUFFERSIZE is 200, so a 200-byte ".htm" value counts as no answer and
// no command is asked for, while 199 bytes still fit.
TEST_F(Lookup, InitFindsTheBrowserAndTheEmailProgram) {
  const struct {
    const char* name;
    Values values;
    // The system folder whose drive replaces %SystemDrive%. For "C:\\WINDOWS" the "C:" is used; a
    // folder without a drive letter leaves the text as it is.
    std::string directory;
    std::string browser;
    std::string email;
    // Every key Init asks for, in order; ".htm" is always first and the mail key always last.
    Keys queries;
  } cases[] = {
      {"a quoted program path loses its arguments",
       {{".htm", "htmlfile"},
        {kHtmCommand, "\"/opt/web browser/run\" --new \"%1\""},
        {kMailCommand, "mailer %1"}},
       "",
       "\"/opt/web browser/run\"",
       "mailer %1",
       {".htm", kHtmCommand, kMailCommand}},
      {"a command without quotes stays whole",
       {{".htm", "text/html"}, {"text/html\\shell\\open\\command", "firefox %u"}},
       "",
       "firefox %u",
       "",
       {".htm", "text/html\\shell\\open\\command", kMailCommand}},
      {"no type for .htm asks for no command",
       {{kMailCommand, "mailer %1"}},
       "",
       "",
       "mailer %1",
       {".htm", kMailCommand}},
      {"a type without a command leaves the browser blank",
       {{".htm", "htmlfile"}},
       "",
       "",
       "",
       {".htm", kHtmCommand, kMailCommand}},
      {"%SystemDrive% at the start takes the drive of the system folder",
       {{kMailCommand, "%SystemDrive%\\Mail\\mail.exe /m %1"}},
       "C:\\WINDOWS",
       "",
       "C:\\Mail\\mail.exe /m %1",
       {".htm", kMailCommand}},
      {"%SystemDrive% inside the command is replaced too",
       {{kMailCommand, "\"%SystemDrive%\\Mail\\mail.exe\" %1"}},
       "D:\\W",
       "",
       "\"D:\\Mail\\mail.exe\" %1",
       {".htm", kMailCommand}},
      {"a system folder without a drive replaces nothing",
       {{kMailCommand, "%SystemDrive%/mail %1"}},
       "/home/user/.local/share",
       "",
       "%SystemDrive%/mail %1",
       {".htm", kMailCommand}},
      {"a value of 200 bytes or more does not fit",
       {{".htm", std::string(200, 'x')}, {kMailCommand, std::string(199, 'm')}},
       "",
       "",
       std::string(199, 'm'),
       {".htm", kMailCommand}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    system_.values = c.values;
    system_.queries.clear();
    // An empty directory leaves system_ as it was, so a later case keeps an earlier case's folder;
    // no such case has a %SystemDrive%, so this does not matter.
    if (!c.directory.empty()) system_.directory = c.directory;
    LinkPulseManager manager(system_);
    // 523 becomes HANDCURSOR, as the poll-event test shows.
    manager.Init(523, 1);
    EXPECT_EQ(manager.HYPERBROWSER.view(), c.browser);
    EXPECT_EQ(manager.HYPEREMAIL.view(), c.email);
    EXPECT_EQ(system_.queries, c.queries);
    // Init sets these three whatever the look-ups found.
    EXPECT_EQ(manager.INITED, 1);
    EXPECT_EQ(manager.REGBUFFERSIZE, 200);
    EXPECT_EQ(manager.REGQUERYHANDLE, os::HKEY_CLASSES_ROOT);
  }
}

// After a blank Init, FindProgram asks for the mail key itself. There a leading %SystemDrive%
// stays unreplaced, unlike at Init, and only one after a quote becomes the drive of the system
// folder.
TEST_F(Lookup, FindProgramsLateEmailLookUpLeavesALeadingSystemDrive) {
  system_.directory = "C:\\WINDOWS";
  const struct {
    const char* command;
    const char* program;
  } cases[] = {
      {"%SystemDrive%\\Mail\\mail.exe %1", "%SystemDrive%\\Mail\\mail.exe %1"},
      {"\"%SystemDrive%\\Mail\\mail.exe\" %1", "\"C:\\Mail\\mail.exe\" %1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // No answers, so Init leaves HYPEREMAIL blank and FindProgram must do the look-up.
    system_.values = {};
    LinkPulseManager manager(system_);
    manager.Init(523, 1);
    ASSERT_EQ(manager.HYPEREMAIL.view(), "");
    // The mail key answers only now, after Init.
    system_.values = {{kMailCommand, c.command}};
    // FindProgram returns 1 when it finds a program and 0 when it does not, and leaves the command
    // in OPENPROGRAM.
    EXPECT_EQ(manager.FindProgram("joe@example.com", 0), 1);
    EXPECT_EQ(manager.OPENPROGRAM.view(), c.program);
  }
}

// A std::nullopt poll event leaves HANDCURSOR as set by hand; a value replaces it. Init also
// creates both queues, with ITEMQ empty, and sets PSZBUFFER to 4096.
TEST_F(Lookup, InitKeepsThePollEventOnlyWhenGiven) {
  LinkPulseManager manager(system_);
  manager.HANDCURSOR = 7;
  manager.Init(std::nullopt, 1);
  EXPECT_EQ(manager.HANDCURSOR, 7);
  manager.Init(523, 1);
  EXPECT_EQ(manager.HANDCURSOR, 523);
  ASSERT_TRUE(manager.ITEMQ && manager.TRACKERQ);
  EXPECT_EQ(manager.ITEMQ->RECORDS(), 0u);
  EXPECT_EQ(manager.PSZBUFFER, 4096u);
}

TEST_F(Lookup, FindProgramAsksForTheKeysOfTheAddressInOrder) {
  const Values browser = {{".htm", "htmlfile"}, {kHtmCommand, "browser %1"}};
  const struct {
    const char* name;
    Values values;
    std::string address;
    // 2 marks a Skype name, which asks for the callto command alone.
    int skype;
    int found;
    std::string program;
    Keys queries;  // after Init's
  } cases[] = {
      {"a www. address takes the browser", browser, "www.example.com", 0, 1, "browser %1", {}},
      {"http:// likewise", browser, "http://example.com", 0, 1, "browser %1", {}},
      {"https:// likewise", browser, "https://example.com", 0, 1, "browser %1", {}},
      {"without a browser the address is looked up as .htm",
       {{".htm", "htmlfile"}, {"htmlfile\\shell\\open\\command", "late %1"}, {"x", ""}},
       "http://example.com",
       0,
       1,
       "late %1",
       {}},
      {"an e-mail address takes the e-mail program",
       {{kMailCommand, "mailer %1"}},
       "joe@example.com",
       0,
       1,
       "mailer %1",
       {}},
      {"without an e-mail program it is asked for again",
       {},
       "joe@example.com",
       0,
       0,
       "",
       {kMailCommand}},
      {"a blank address asks for nothing", {}, "   ", 0, 0, "", {}},
      {"the file type of the extension, then its command",
       {{".pdf", "AcroDoc"}, {"AcroDoc\\shell\\open\\command", "reader %1"}},
       "c:\\docs\\report.pdf",
       0,
       1,
       "reader %1",
       {"pdffile\\shell\\open\\command", "pdf_auto_file\\shell\\open\\command", ".pdf",
        "AcroDoc\\shell\\open\\command"}},
      {"the first key that answers ends the search",
       {{"pdf_auto_file\\shell\\open\\command", "auto %1"}},
       "report.pdf",
       0,
       1,
       "auto %1",
       {"pdffile\\shell\\open\\command", "pdf_auto_file\\shell\\open\\command"}},
      {"a type without a command is not found",
       {{".pdf", "AcroDoc"}},
       "report.pdf",
       0,
       0,
       "",
       {"pdffile\\shell\\open\\command", "pdf_auto_file\\shell\\open\\command", ".pdf",
        "AcroDoc\\shell\\open\\command"}},
      {"an address without a dot has no extension key",
       {},
       "readme",
       0,
       0,
       "",
       {"readmefile\\shell\\open\\command", "readme_auto_file\\shell\\open\\command"}},
      {"a Skype name asks for the callto handler alone",
       {{"callto\\shell\\open\\command", "skype %1"}},
       "echo123",
       2,
       1,
       "skype %1",
       {"callto\\shell\\open\\command"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    system_.values = c.values;
    LinkPulseManager manager(system_);
    manager.Init(523, 1);
    // The "x" key marks the case that blanks the browser after Init.
    if (c.values.count("x")) {
      // The browser was found at Init; forget it to see the late look-up.
      manager.HYPERBROWSER = "";
    }
    // Cleared after Init, so only FindProgram's own queries are compared.
    system_.queries.clear();
    EXPECT_EQ(manager.FindProgram(c.address, c.skype), c.found);
    EXPECT_EQ(manager.OPENPROGRAM.view(), c.program);
    if (c.values.count("x")) {
      // The late browser look-up runs the extension order for "htm" and then follows ".htm" to the
      // htmlfile command.
      EXPECT_EQ(system_.queries,
                (Keys{"htmfile\\shell\\open\\command", "htm_auto_file\\shell\\open\\command",
                      ".htm", kHtmCommand}));
      // The late answer is stored, so later web addresses need no look-up.
      EXPECT_EQ(manager.HYPERBROWSER.view(), "late %1");
    } else {
      EXPECT_EQ(system_.queries, c.queries);
    }
  }
}

TEST_F(Lookup, RegistryTracesFollowTheirSwitches) {
  // Only ".zzz" answers, so every command key fails and no e-mail program exists; FindProgram
  // looks up the file first, then the e-mail address.
  const auto run = [this](std::string_view arguments) {
    commandLine(arguments);
    traces_.clear();
    system_.values = {{".zzz", "zzzfile"}};
    LinkPulseManager manager(system_);
    manager.Init(523, 1);
    manager.FindProgram("a.zzz", 0);
    manager.FindProgram("joe@example.com", 0);
    return traces_;
  };
  using Lines = std::vector<std::string>;
  const Lines init = {"LinkPulse: No Browser found in the registry.",
                      "LinkPulse: No Email program found"};
  EXPECT_EQ(run(""), Lines{});
  // The /LPdbg and /LPdbgReg switches add detail only under /LPDebug.
  EXPECT_EQ(run("/LPdbg /LPdbgReg"), Lines{}) << "every trace needs /LPDebug";
  EXPECT_EQ(run("/LPDebug"), init);
  // "zzzfile\\shell\\open\\command" fails twice: first as the "<ext>file" guess, then as the
  // command of the type ".zzz" names. The last line is FindProgram's e-mail failure, after Init's
  // two.
  const Lines failures = {
      "LinkPulse: RegQueryValue: 2\r\n RegSubkeyName: zzzfile\\shell\\open\\command\r\n "
      "self.OpenProgram:",
      "LinkPulse: RegQueryValue: 2\r\n RegSubkeyName: zzz_auto_file\\shell\\open\\command\r\n "
      "self.OpenProgram:",
      "LinkPulse: RegQueryValue: 2\r\n RegSubkeyName: zzzfile\\shell\\open\\command\r\n "
      "self.OpenProgram:",
      "LinkPulse: No Email program found",
  };
  Lines expected = init;
  expected.insert(expected.end(), failures.begin(), failures.end());
  EXPECT_EQ(run("/LPDebug /LPdbg"), expected);

  // /LPdbgReg also turns on /LPdbg, and /LPDebugList also /LPDebug.
  expected = init;
  // /LPdbgReg adds a Tried line after each key: numbered 1 to 3 for the fixed steps and "3+" for
  // the type's command. Only ".zzz" returns 0 and has no failure line.
  const Lines attempts = {
      failures[0],
      "LinkPulse: Tried(1): zzzfile\\shell\\open\\command\r\nReturned:2",
      failures[1],
      "LinkPulse: Tried(2): zzz_auto_file\\shell\\open\\command\r\nReturned:2",
      "LinkPulse: Tried(3): .zzz\r\nReturned:0",
      failures[2],
      "LinkPulse: Tried(3+): zzzfile\\shell\\open\\command\r\nReturned:2",
      failures[3],
  };
  expected.insert(expected.end(), attempts.begin(), attempts.end());
  EXPECT_EQ(run("/LPDebugList /LPdbgReg"), expected);
}

}  // namespace
}  // namespace linkpulse::testing
