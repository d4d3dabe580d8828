/*
 * Builds the projects file as the older program wrote it and checks it after today's program opens
 * it. The version-7 field, key and memo tables describe records that `writeOldProjects` appends
 * through the Caskfile driver. Every value in a record comes from its index `i` through
 * `fillOldProject`, `oldDescription`, `threadLink` and `longDescription`, so the writer and both
 * checkers compute the same expectations without storing them. A test calls `writeOldProjects`
 * first, then `startProgram` and `openProjects` followed by `expectConverted`, or `expectOld` to
 * see the file left as written. The destructor closes both declarations and resets the upgrade
 * registration for the next test.
 */
#include "tests/upkeep/upgrade_fixture.h"

#include <gtest/gtest.h>

#include "app/dictionary/declarations.h"
#include "app/dictionary/upgrade_registration.h"
#include "platform/files/file_driver.h"
#include "platform/runtime/error_state.h"
#include "platform/runtime/record_layout.h"
#include "platform/runtime/text.h"
#include "upkeep/engine_lifecycle.h"
#include "upkeep/file_open.h"
#include "upkeep/registration.h"
#include "upkeep/settings_ini.h"

namespace upkeep::testing {
namespace {

// The order of this table fixes the field numbers the keys below name: ID is 1, DESCRIPTION 3,
// CATEGORY 5, CODEBY 12 and LINK 13.
constexpr runtime::FieldDef kOldFields[] = {
    GD_FIELD(OldProjects, ID, "PRO:ID").withPicture("@n-14"),
    GD_FIELD(OldProjects, TYPEC, "PRO:TYPEC"),
    GD_FIELD(OldProjects, DESCRIPTION, "PRO:DESCRIPTION").withPicture("@s49"),
    GD_FIELD(OldProjects, PROJECTPATH, "PRO:PROJECTPATH").withPicture("@s254"),
    GD_FIELD(OldProjects, CATEGORY, "PRO:CATEGORY").withPicture("@s49"),
    GD_FIELD(OldProjects, LASTDATE, "PRO:LASTDATE"),
    GD_FIELD(OldProjects, LASTACCESS, "PRO:LASTACCESS"),
    GD_FIELD(OldProjects, CREATETIONDATE, "PRO:CREATETIONDATE"),
    GD_FIELD(OldProjects, WINDOWSEXE, "PRO:WINDOWSEXE"),
    GD_FIELD(OldProjects, ANDROID, "PRO:ANDROID"),
    GD_FIELD(OldProjects, IOS, "PRO:IOS"),
    GD_FIELD(OldProjects, CODEBY, "PRO:CODEBY"),
    GD_FIELD(OldProjects, LINK, "PRO:LINK"),
};
using files::KeyDup;
using files::KeyNoCase;
using files::KeyOpt;
// `expectOld` reaches P_ID as `key(4)`, so it must stay fourth; the three duplicate keys are the
// ones `expectConverted` walks by name.
constexpr files::KeySpec kOldKeys[] = {
    {"PRO:K_CODEBY", KeyDup | KeyNoCase | KeyOpt, {12}},
    {"PRO:K_DESCRIPTION", KeyDup | KeyNoCase | KeyOpt, {3}},
    {"PRO:K_CATEGORY", KeyDup | KeyNoCase | KeyOpt, {5}},
    {"PRO:P_ID", files::KeyPrimary | KeyNoCase | KeyOpt, {1}},
};
// The single memo is `memo(1)` in `fillOldProject` and `expectOld`; the longest text
// `longDescription` makes is three short repeats, far below the 10000 limit.
constexpr files::MemoSpec kOldMemos[] = {{"PRO:LONGDESCRIPTION", 10000, files::MemoKindBlob}};

// Repeats the sentence `i % 4` times: for i=7 it is three copies of "Long notes 7. ", and for i=4
// or any multiple of 4 the memo is empty.
std::string longDescription(int i) {
  std::string text;
  for (int n = 0; n < i % 4; ++n) text += "Long notes " + std::to_string(i) + ". ";
  return text;
}

// The old LINK and today's THREADLINK are both checked against this, so the rename must carry the
// value over.
std::string threadLink(int i) { return "https://forum.example/t=" + std::to_string(i); }

}  // namespace

// `create = true` lets `files::CREATE` make "projects.aaa" in `writeOldProjects`, and `recordSize`
// ties the driver's buffer to `OldProjects`.
const files::FileSpec kOldProjectsSpec{
    .label = "projects",
    .prefix = "PRO",
    .driver = files::Driver::Caskfile,
    .name = "projects.aaa",
    .create = true,
    .fields = kOldFields,
    .recordSize = sizeof(OldProjects),
    .keys = kOldKeys,
    .memos = kOldMemos,
};

std::string oldDescription(int i) {
  // 48 bytes and a two-byte character: the shorter field of the old declaration full.
  std::string text = "Project " + std::to_string(i) + " \xC3\xA9 ";
  // Pads with 'x' up to 48 bytes, counting the accented character as two: for i=1, "Project 1 "
  // plus two bytes plus a blank is 13 bytes, so 35 'x' follow.
  return text + std::string(48 - text.size(), 'x');
}

void fillOldProject(files::FileDeclaration& file, int i) {
  // Clears the record first so the fields not set below (LASTACCESS, CREATETIONDATE, ANDROID)
  // start from the cleared state for each record.
  files::CLEAR(file);
  OldProjects& r = file.recordAs<OldProjects>();
  r.ID = i;
  // Odd IDs are "Classic" and even IDs "Studio"; `expectConverted` checks the same rule.
  r.TYPEC = i % 2 != 0 ? "Classic" : "Studio";
  r.DESCRIPTION = oldDescription(i);
  r.PROJECTPATH = "/home/agk/p" + std::to_string(i) + "/p.agk";
  r.CATEGORY = "cat" + std::to_string(i % 7);
  // For example, i=1234 gives 80234; the `% 1000` keeps every date within 80000..80999.
  r.LASTDATE = 80000 + i % 1000;
  r.WINDOWSEXE = static_cast<std::uint8_t>(i % 2);
  r.IOS = 1;
  r.CODEBY = "member" + std::to_string(i % 13);
  r.LINK = threadLink(i);
  file.memo(1)->assign(longDescription(i));
}

UpgradeTest::UpgradeTest() = default;

UpgradeTest::~UpgradeTest() {
  // Closes the old declaration and today's projects file, then releases `app::projects` and resets
  // the registration so the next test starts from none.
  files::CLOSE(oldProjects);
  files::CLOSE(app::projects.get());
  app::projects.release();
  app::resetUpgradeRegistration();
}

void UpgradeTest::writeOldProjects(int count) {
  upkeepProcessStart();
  // Passes only the file name: text after the last '/', or the whole string when there is no '/',
  // because `rfind` then returns npos and npos+1 wraps to 0.
  SetTranslationIni(settingsIni().substr(settingsIni().rfind('/') + 1));
  // Static so that the record buffer handed to `ds_AddDriver` stays valid after this method
  // returns.
  static files::FileDeclaration driverFile(app::kCodebySpec);
  ds_AddDriver("Vkf", driverFile, 1, driverFile.record().data());
  // Registers `oldProjects` under prefix PRO at version 7, the version today's registration later
  // raises to 8.
  ds_UsingFile("PRO", "projects", oldProjects, 7, 0);
  files::CREATE(oldProjects);
  ASSERT_EQ(runtime::ERRORCODE(), 0) << runtime::ERROR();
  files::OPEN(oldProjects, 0x12);
  files::STREAM(oldProjects);
  for (int i = 1; i <= count; ++i) {
    fillOldProject(oldProjects, i);
    files::APPEND(oldProjects);
    ASSERT_EQ(runtime::ERRORCODE(), 0) << runtime::ERROR();
  }
  files::FLUSH(oldProjects);
  // Runs once after every append and the flush, so the keys cover all `count` records before the
  // file is closed.
  files::BUILD(oldProjects);
  ASSERT_EQ(runtime::ERRORCODE(), 0) << runtime::ERROR();
  files::CLOSE(oldProjects);
}

void UpgradeTest::startProgram(const std::vector<std::pair<std::string, std::string>>& options) {
  // Closes any file left open by an earlier start, because a start must not find today's
  // declaration already open.
  files::CLOSE(app::projects.get());
  upkeepProcessStart();
  SetTranslationIni(settingsIni().substr(settingsIni().rfind('/') + 1));
  app::resetUpgradeRegistration();
  // The options and LINK as THREADLINK's old name are set after the reset and before registration,
  // so the registration sees them.
  for (const auto& [option, value] : options) ds_SetOption(option, value);
  ds_AlternateFieldName("PRO:THREADLINK", "LINK");
  ASSERT_TRUE(app::registerWithUpgradeEngine());
}

int UpgradeTest::openProjects() {
  ds_FileOpen(app::projects.get(), 0x42);
  // Reads the error code straight after the open, before any other call can replace it.
  return runtime::ERRORCODE();
}

void UpgradeTest::expectConverted(int count) {
  files::FileDeclaration& file = app::projects.get();
  // Walks the primary key in ascending ID order; `expected` ties each record to its position, so a
  // missing or reordered record fails at the ID check.
  ASSERT_EQ(files::RECORDS(file), count);
  const files::KeyDef& byId = *file.key(file.keyNumber("PRO:P_ID"));
  files::SET(file, byId);
  app::Projects& r = app::projects.record();
  int expected = 0;
  for (files::NEXT(file); runtime::ERRORCODE() == 0; files::NEXT(file)) {
    const int i = ++expected;
    ASSERT_EQ(r.ID, i);
    ASSERT_EQ(r.DESCRIPTION.clipped(), oldDescription(i)) << i;
    ASSERT_EQ(r.TYPEC.clipped(), i % 2 != 0 ? "Classic" : "Studio") << i;
    ASSERT_EQ(r.CATEGORY.clipped(), "cat" + std::to_string(i % 7)) << i;
    ASSERT_EQ(r.LASTDATE.value(), 80000 + i % 1000) << i;
    ASSERT_EQ(r.WINDOWSEXE, i % 2) << i;
    ASSERT_EQ(r.IOS, 1) << i;
    // HTML5 does not exist in the old declaration, so each converted record must hold zero there.
    ASSERT_EQ(r.HTML5, 0) << i;
    ASSERT_EQ(r.CODEBY.clipped(), "member" + std::to_string(i % 13)) << i;
    ASSERT_EQ(r.THREADLINK.clipped(), threadLink(i)) << i;
    // `longDescription` ends in a blank, and the memo text now sits in a field that reads back
    // clipped, so the expectation is clipped too.
    ASSERT_EQ(r.LONGDESCRIPTION.clipped(), runtime::CLIP(longDescription(i))) << i;
  }
  EXPECT_EQ(expected, count);
  // The other keys were built: every record is found through them.
  for (const char* key : {"PRO:K_CODEBY", "PRO:K_DESCRIPTION", "PRO:K_CATEGORY"}) {
    files::SET(file, *file.key(file.keyNumber(key)));
    int seen = 0;
    for (files::NEXT(file); runtime::ERRORCODE() == 0; files::NEXT(file)) ++seen;
    EXPECT_EQ(seen, count) << key;
  }
  // A direct GET on the primary key with ID `count` must find the last record and its carried-over
  // link.
  r.ID = count;
  files::GET(file, byId);
  EXPECT_EQ(runtime::ERRORCODE(), 0);
  EXPECT_EQ(r.THREADLINK.clipped(), threadLink(count));
}

void UpgradeTest::expectConvertedAtNextStart(int count) {
  startProgram();
  ASSERT_EQ(openProjects(), 0) << runtime::ERROR();
  expectConverted(count);
  files::CLOSE(app::projects.get());
  // After the close, neither "projects.aaa.upk" nor "dstmp001.VKF" may remain on disk.
  EXPECT_FALSE(files::EXISTS("projects.aaa.upk"));
  EXPECT_FALSE(files::EXISTS("dstmp001.VKF"));
}

void UpgradeTest::expectOld(int count) {
  files::OPEN(oldProjects, 0x40);
  ASSERT_EQ(runtime::ERRORCODE(), 0) << runtime::ERROR();
  ASSERT_EQ(files::RECORDS(oldProjects), count);
  // Key 4 is P_ID, so the old records read back in ascending ID order; the memo is compared
  // unclipped because it is read from the memo itself.
  files::SET(oldProjects, *oldProjects.key(4));
  const OldProjects& r = oldProjects.recordAs<OldProjects>();
  int expected = 0;
  for (files::NEXT(oldProjects); runtime::ERRORCODE() == 0; files::NEXT(oldProjects)) {
    const int i = ++expected;
    ASSERT_EQ(r.ID, i);
    ASSERT_EQ(r.DESCRIPTION.clipped(), oldDescription(i)) << i;
    ASSERT_EQ(r.LINK.clipped(), threadLink(i)) << i;
    ASSERT_EQ(oldProjects.memo(1)->content(), longDescription(i)) << i;
  }
  EXPECT_EQ(expected, count);
  files::CLOSE(oldProjects);
}

std::vector<std::string> UpgradeTest::boxTexts() const {
  std::vector<std::string> texts;
  // Collects the text of each box the scripted answerer recorded, in the order the boxes were
  // shown.
  for (const runtime::MessageRequest& box : answers.shown()) texts.push_back(box.text);
  return texts;
}

}  // namespace upkeep::testing
