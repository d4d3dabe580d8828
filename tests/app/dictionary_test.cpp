/*
 * Exercises the per-thread dictionary that dictionary_create_init builds and dictionary_kill tears
 * down, one file manager and one relation manager for each dictionary file. Each test reaches them
 * through fileManager() and relationManager(), which return null once the dictionary is killed.
 * The fixture builds them in its constructor, after its temporary folder, services and recorded
 * message boxes exist. It tears them down before those members go away. Tests cover key setup on
 * first use, creation of missing files, error boxes, auto-numbering and key uniqueness, the
 * codeby–projects relation, memo bindings for filters, and per-thread lifetime.
 */
#include "app/dictionary/dictionary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/dictionary/declarations.h"
#include "app/dictionary/managed_files.h"
#include "classlib/error_level.h"
#include "platform/files/file_driver.h"
#include "platform/runtime/expression.h"
#include "tests/app/app_fixture.h"

namespace app {
namespace {

using classlib::LevelBenign;

class DictionaryTest : public ::testing::Test {
 protected:
  // Members are constructed before this body runs, so the temporary folder and services already
  // exist when the dictionary is built.
  DictionaryTest() { dictionary_create_init(); }
  ~DictionaryTest() override {
    dictionary_kill();
    files::releaseThreadFiles();
    // The main agc path is cleared so one test's path does not carry into the next.
    GLO.MAINAGCFILE.clear();
  }

  // Opens `file` through its relation manager, runs `work` and closes it again.
  template <class Work>
  void withOpen(const files::PerThreadFile& file, Work work) {
    // An ASSERT failure inside this helper returns from withOpen only, skipping the work, not from
    // the calling test.
    ASSERT_EQ(relationManager(file)->open(), LevelBenign) << file.spec().label;
    work(*fileManager(file));
    relationManager(file)->close();
  }

  testing::TempFolder folder;
  testing::Services services;
  testing::RecordedBoxes boxes;
};

struct ExpectedKey {
  std::string description;
  bool autoNumber;
};

TEST_F(DictionaryTest, EachFileManagerIsToldItsNameKeysCreateFlagAndLockWait) {
  const struct {
    const files::PerThreadFile* file;
    // Key numbers run from 1 in the order the keys are listed here.
    std::vector<ExpectedKey> keys;  // in the order added, with their key numbers 1, 2, ...
  } cases[] = {
      {&projects,
       {{"PRO:K_Codeby", false},
        {"PRO:k_description", false},
        {"PRO:k_category", false},
        {"PRO:P_ID", true}}},
      {&codeby, {{"COD:P_Name", false}}},
      {&mainagc, {}},
      {&template_, {{"tpl:k_description", false}, {"tpl:P_ID", true}}},
      {&categort, {{"CAT:P_Cat", false}}},
      {&func, {{"FUN:P_ID", true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file->spec().label);
    classlib::FileManager* manager = fileManager(*c.file);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->name(), c.file->spec().label);
    EXPECT_EQ(manager->file(), &c.file->get());
    EXPECT_EQ(manager->buffer().data(), c.file->get().record().data());
    EXPECT_EQ(manager->buffer().size(), c.file->spec().recordSize);
    // Keys, create flag and lock wait come with the first use, whatever its type.
    EXPECT_TRUE(manager->keys().empty());
    // Before the first use the manager has no keys; initialising adds them, sets the create flag
    // and sets a lock wait of 10.
    EXPECT_EQ(manager->use(classlib::UseInitialises), LevelBenign);
    EXPECT_TRUE(manager->createsMissingFile());
    EXPECT_EQ(manager->lockWait(), 10);
    ASSERT_EQ(manager->keys().size(), c.keys.size());
    for (std::size_t k = 0; k < c.keys.size(); ++k) {
      EXPECT_EQ(manager->keys()[k].number, static_cast<int>(k + 1));
      EXPECT_EQ(manager->keys()[k].description, c.keys[k].description);
      EXPECT_EQ(manager->keys()[k].autoNumber, c.keys[k].autoNumber);
    }
  }
  // The formats file gets neither manager.
  EXPECT_EQ(fileManager(formats), nullptr);
  EXPECT_EQ(relationManager(formats), nullptr);
}

TEST_F(DictionaryTest, AnOpenBeforeAnyInitialiseAddsTheKeysFirstAndCreatesTheFile) {
  classlib::FileManager& manager = *fileManager(projects);
  // Opening as the first use still adds all four keys before the file is created.
  ASSERT_EQ(manager.use(classlib::UseOpens), LevelBenign);
  EXPECT_EQ(manager.keys().size(), 4u);
  EXPECT_TRUE(std::filesystem::exists(folder.path("projects.aaa")));
  manager.close();
}

// The data files of the file managers and their names on disk.
const struct {
  const files::PerThreadFile* file;
  const char* onDisk;
} kDataFiles[] = {{&projects, "projects.aaa"},
                  {&codeby, "codeby.aaa"},
                  {&template_, "template.aaa"},
                  {&categort, "category.aaa"},
                  {&func, "FUNC.VKF"}};

TEST_F(DictionaryTest, TheFirstOpenCreatesEachMissingDataFileUnderItsName) {
  for (const auto& c : kDataFiles) {
    SCOPED_TRACE(c.onDisk);
    EXPECT_FALSE(std::filesystem::exists(folder.path(c.onDisk)));
    // An empty work function just opens and closes the file.
    withOpen(*c.file, [](classlib::FileManager&) {});
    EXPECT_TRUE(std::filesystem::exists(folder.path(c.onDisk)));
  }
  // Creating the files raises no message boxes.
  EXPECT_TRUE(boxes.texts.empty());
}

// A folder in the place of a data file is left alone, and the box of each file names it.
TEST_F(DictionaryTest, AFolderInThePlaceOfADataFileIsNamedInItsBox) {
  for (const auto& c : kDataFiles) {
    SCOPED_TRACE(c.onDisk);
    const std::string path = folder.path(c.onDisk);
    // A folder with the data file's name makes the open fail with exactly one box giving the
    // file's label, the error text and the path.
    std::filesystem::create_directory(path);
    boxes.texts.clear();
    EXPECT_NE(relationManager(*c.file)->open(), LevelBenign);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Unable to open the " + std::string(c.file->spec().label) +
                                  " file.\nAccess Denied: a folder stands in the place of the "
                                  "file (error 5)\n" +
                                  path);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // The folder is neither removed nor written into.
    EXPECT_TRUE(std::filesystem::is_empty(path));
  }
}

TEST_F(DictionaryTest, MainagcOpensThePathTheGlobalHoldsAtEachOpen) {
  // The global path is read at each open, so two opens with different paths create two files.
  GLO.MAINAGCFILE = folder.path("first.agc");
  withOpen(mainagc, [](classlib::FileManager&) {});
  GLO.MAINAGCFILE = folder.path("second.agc");
  withOpen(mainagc, [](classlib::FileManager&) {});
  EXPECT_TRUE(std::filesystem::exists(folder.path("first.agc")));
  EXPECT_TRUE(std::filesystem::exists(folder.path("second.agc")));
}

TEST_F(DictionaryTest, InsertNumbersTheAutoNumberKeys) {
  withOpen(projects, [](classlib::FileManager& manager) {
    for (const char* description : {"first", "second"}) {
      // primeRecord before each insert resets the buffer. The auto-number key gives the second
      // record ID 2 in the fresh file.
      manager.primeRecord();
      PRO->DESCRIPTION = description;
      ASSERT_EQ(manager.insert(), LevelBenign);
    }
    EXPECT_EQ(PRO->ID, 2);
  });
}

TEST_F(DictionaryTest, CategoriesAreUniqueRegardlessOfCaseAndForumMembersMayRepeat) {
  withOpen(categort, [&](classlib::FileManager& manager) {
    CAT->CATDESCRIPTION = "Games";
    EXPECT_EQ(manager.insert(), LevelBenign);
    CAT->CATDESCRIPTION = "GAMES";
    // A description that differs only in case is refused with LevelNotify, and a box naming
    // CAT:P_Cat appears. The record count stays 1.
    EXPECT_EQ(manager.insert(), classlib::LevelNotify);
    EXPECT_EQ(files::RECORDS(categort.get()), 1);
  });
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("CAT:P_Cat"), std::string::npos) << boxes.texts[0];
  withOpen(codeby, [](classlib::FileManager& manager) {
    // The same member name can be inserted twice without a uniqueness error.
    for (int i = 0; i < 2; ++i) {
      COD->NAME = "Same Member";
      EXPECT_EQ(manager.insert(), LevelBenign);
    }
    EXPECT_EQ(files::RECORDS(codeby.get()), 2);
  });
}

TEST_F(DictionaryTest, AProjectWithoutCategoryIsLeftOutOfTheCategoryKey) {
  withOpen(projects, [](classlib::FileManager& manager) {
    for (const char* category : {"Tools", ""}) {
      manager.primeRecord();
      // The second project has an empty category and is left out of the category key, so a walk
      // over that key lists only "Tools".
      PRO->CATEGORY = category;
      ASSERT_EQ(manager.insert(), LevelBenign);
    }
    files::FileDeclaration& file = projects.get();
    files::SET(file, *file.key(file.keyNumber("PRO:K_CATEGORY")));
    std::vector<std::string> listed;
    // NEXT sets a non-zero error code once it passes the last entry, which ends the walk.
    for (files::NEXT(file); runtime::ERRORCODE() == 0; files::NEXT(file))
      listed.push_back(PRO->CATEGORY.text());
    EXPECT_EQ(listed, std::vector<std::string>{"Tools"});
  });
}

TEST_F(DictionaryTest, CodebyIsTheParentOfProjectsWithoutReferentialActions) {
  withOpen(codeby, [](classlib::FileManager&) {});
  withOpen(projects, [](classlib::FileManager&) {});
  // Codeby holds one relation to projects, through the projects codeby key, with update and delete
  // modes of 0. Projects holds the reverse relation with key 0 and no links. Categories hold no
  // relation.
  const auto codebyRelations = relationManager(codeby)->relations();
  ASSERT_EQ(codebyRelations.size(), 1u);
  EXPECT_EQ(codebyRelations[0].related, relationManager(projects));
  EXPECT_EQ(codebyRelations[0].updateMode, 0);
  EXPECT_EQ(codebyRelations[0].deleteMode, 0);
  EXPECT_EQ(codebyRelations[0].key, projects.get().keyNumber("PRO:K_CODEBY"));
  EXPECT_EQ(codebyRelations[0].links, (std::vector<std::pair<int, int>>{{1, 13}}));
  const auto projectsRelations = relationManager(projects)->relations();
  ASSERT_EQ(projectsRelations.size(), 1u);
  EXPECT_EQ(projectsRelations[0].related, relationManager(codeby));
  EXPECT_EQ(projectsRelations[0].key, 0);
  EXPECT_TRUE(projectsRelations[0].links.empty());
  EXPECT_TRUE(relationManager(categort)->relations().empty());
}

TEST_F(DictionaryTest, DeletingAForumMemberLeavesTheProjectsThatNameIt) {
  withOpen(codeby, [&](classlib::FileManager& members) {
    withOpen(projects, [&](classlib::FileManager& list) {
      COD->NAME = "Member";
      ASSERT_EQ(members.insert(), LevelBenign);
      list.primeRecord();
      PRO->CODEBY = "Member";
      ASSERT_EQ(list.insert(), LevelBenign);
      // The codeby buffer still holds "Member", so fetching by key 1 finds that record before it
      // is deleted.
      ASSERT_EQ(members.fetch(1), LevelBenign);
      ASSERT_EQ(members.deleteRecord(), LevelBenign);
      EXPECT_EQ(files::RECORDS(codeby.get()), 0);
      PRO->ID = 1;
      ASSERT_EQ(list.fetch(projects.get().keyNumber("PRO:P_ID")), LevelBenign);
      // The project keeps its member name after the member is deleted, since mode 0 carries no
      // change to projects.
      EXPECT_EQ(PRO->CODEBY.view(), "Member");
    });
  });
}

TEST_F(DictionaryTest, TheMemosAreBoundByNameForFilters) {
  const struct {
    const files::PerThreadFile* file;
    const char* expression;
  } cases[] = {{&template_, "tpl:Coding = 'first line'"},
               {&func, "FUN:examplecode = 'first line'"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    // Initialising the file binds its memo names for expressions. Assigning memo 1 makes the
    // filter true, and killing the dictionary removes both bindings.
    fileManager(*c.file)->use(classlib::UseInitialises);
    c.file->get().memo(1)->assign("first line");
    const runtime::ParseResult parsed = runtime::Expression::parse(c.expression);
    ASSERT_TRUE(parsed.ok()) << parsed.error.message;
    EXPECT_TRUE(parsed.expression->evaluate().isTrue());
  }
  dictionary_kill();
  EXPECT_EQ(runtime::boundVariable("tpl:Coding"), nullptr);
  EXPECT_EQ(runtime::boundVariable("FUN:examplecode"), nullptr);
}

TEST_F(DictionaryTest, KillClosesTheFilesAndClearsEveryReference) {
  withOpen(projects, [](classlib::FileManager&) {});
  // The file is opened again and left open so that the kill has an open file to close.
  ASSERT_EQ(relationManager(projects)->open(), LevelBenign);
  EXPECT_TRUE(projects.get().openState().isOpen());
  dictionary_kill();
  EXPECT_FALSE(projects.get().openState().isOpen());
  for (const ManagedFileSpec& managed : kManagedFiles) {
    EXPECT_EQ(fileManager(*managed.file), nullptr);
    EXPECT_EQ(relationManager(*managed.file), nullptr);
  }
  // A second kill on an already killed dictionary must not fail.
  dictionary_kill();  // a second kill finds nothing to do
}

TEST_F(DictionaryTest, CreateInitOnAThreadWithADictionaryKeepsIt) {
  classlib::RelationManager* first = relationManager(projects);
  // A repeated create on the same thread keeps the existing managers. Another thread gets its own
  // managers and releases its files before it ends.
  dictionary_create_init();
  EXPECT_EQ(relationManager(projects), first);
  classlib::RelationManager* other = nullptr;
  std::thread([&] {
    dictionary_create_init();
    other = relationManager(projects);
    dictionary_kill();
    files::releaseThreadFiles();
  }).join();
  EXPECT_NE(other, nullptr);
  EXPECT_NE(other, first);
}

}  // namespace
}  // namespace app
