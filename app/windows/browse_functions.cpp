/*
 * Shows the functions records of func in a filtered list, with the selected record's user,
 * description, forum link and code memo in fields under the list. FunctionsWindow owns a QuickFind
 * and a FunctionsBrowse that holds a reference to it. The filter's refill callback resets the
 * window with force, so the browse rebuilds and asks validateRecord, and so recordPasses, about
 * each record. After each rebuild, resetFromView or resetSort tells the filter the new row count.
 * addBrowseFunctionsResource registers the window's layout and procedure, and browse_functions
 * runs it.
 */
#include "app/windows/browse_functions.h"

#include <algorithm>
#include <string>

#include "app/dictionary/declarations.h"
#include "app/dictionary/dictionary.h"
#include "app/dictionary/services.h"
#include "app/windows/app_window.h"
#include "app/windows/list_pattern.h"
#include "app/windows/quick_find.h"
#include "app/windows/record_binding.h"
#include "app/windows/tab_stop_nav.h"
#include "app/windows/update_functions.h"
#include "app/windows/window_files.h"
#include "app/windows/window_modules.h"
#include "app/windows/window_procedures.h"
#include "app/windows/window_requests.h"
#include "classlib/auto_size_columns.h"
#include "classlib/browse_manager.h"
#include "classlib/list_format_manager.h"
#include "classlib/request.h"
#include "classlib/sort_header.h"
#include "classlib/toolbar.h"
#include "classlib/window_controller.h"
#include "platform/runtime/queue.h"
#include "platform/window/engine.h"
#include "platform/window/events.h"
#include "platform/window/properties.h"
#include "platform/window/window.h"

namespace app {
namespace {

using classlib::LevelBenign;
using window::ControlType;

constexpr int kModule = 15;
constexpr std::string_view kProcedure = "browse_functions";
// The files that files_ opens in init and closes in kill.
const files::PerThreadFile* const kFiles[] = {&func};

// The record's fields shown under the list, bound to the calling thread's buffer at opening.
constexpr FieldControl kRecordFields[] = {
    {kFunctionsUser, "FUN:USER"},
    {kFunctionsDescription, "FUN:DESCRIPTION"},
    {kFunctionsForumLink, "FUN:FORUMLINK"},
};

// The list over func: one order without a key, rows with their icon and code, the quick
// filter as its record test.
class FunctionsBrowse : public classlib::BrowseManager {
 public:
  explicit FunctionsBrowse(QuickFind& filter) : filter_(filter) {}

  // After the base fills the row from the record, the icon is picked: FULLCODE 1 gives the
  // working-code icon and any other value gives the snippet icon. EXAMPLECODE is copied from the
  // record's first memo.
  void setQueueRecord() override {
    BrowseManager::setQueueRecord();
    rows.FULLCODE_ICON = rows.FULLCODE.value() == 1 ? kIconWorkingCode : kIconSnippet;
    rows.EXAMPLECODE = func.get().memo(1)->content();
  }

  // The base check comes first, so the quick filter only sees records the base accepts, and a
  // record it rejects is reported as RecordFiltered.
  int validateRecord() override {
    const int check = BrowseManager::validateRecord();
    if (check != classlib::RecordOk) return check;
    return filter_.recordPasses() ? classlib::RecordOk : classlib::RecordFiltered;
  }
  // Tells the browse that validateRecord can filter records out of the list.
  bool leavesRecordsOut() const override { return true; }

  // With zero rows under the filter, listRebuilt shows "No Matches" and switches the filter off,
  // which refills the list.
  void resetFromView() override {
    BrowseManager::resetFromView();
    filter_.listRebuilt(static_cast<std::size_t>(rows.RECORDS()));
  }

  // The buffer now holds the selected function (blank without one), whatever put it there: a
  // new row, a scroll, a rebuilt list or the form's insert, change or delete. The fields
  // under the list show it.
  void updateBuffer() override {
    BrowseManager::updateBuffer();
    window::Window* w = windowController()->window();
    if (!w) return;
    for (const auto& [control, label] : kRecordFields) w->display(control);
    w->display(kFunctionsCode);
  }

  // A change of order resets the sort header and switches the list format.
  bool resetSort(bool force) override {
    // A currentSort of 0 is treated as order 1. lastSort_ starts at 0, so the first call always
    // switches the format, for example to kSortOrderName followed by "1", and clears the header.
    const int order = std::max(currentSort(), 1);
    if (order != lastSort_) {
      lastSort_ = order;
      formatManager.changeSort(std::string(classlib::ListFormatManager::kSortOrderName) +
                               std::to_string(order));
      header.clearSort();
    }
    // The filter is told the row count only when the base reports that it rebuilt the list.
    const bool rebuilt = BrowseManager::resetSort(force);
    if (rebuilt) filter_.listRebuilt(static_cast<std::size_t>(rows.RECORDS()));
    return rebuilt;
  }

  runtime::Queue<FunctionsRow> rows;
  classlib::ListFormatManager formatManager;
  classlib::AutoSizeColumns sizer;
  classlib::SortHeader header;

 private:
  // Refers to the window's quickFind_, which must outlive this browse.
  QuickFind& filter_;
  int lastSort_ = 0;
};

class FunctionsWindow : public classlib::WindowController {
 public:
  // quickFind_ is declared before browse_, so it is constructed before browse_ takes a reference
  // to it. The refill callback calls reset(true) on this window.
  FunctionsWindow(TabStopNav& nav, linkpulse::LinkSystem& links)
      : nav_(nav),
        links_(links),
        quickFind_(QuickFind::forFunctions([this] { reset(true); })),
        browse_(quickFind_) {}

  int init() override {
    globalErrors().setProcedureName(kProcedure);
    // REQUEST is read before the shared requests are zeroed, so a nested update_functions call
    // starts from a clean request.
    REQUEST = windowRequests().request;
    const int rc = WindowController::init();
    if (rc != LevelBenign) return rc;
    ERRORS = &globalErrors();
    windowRequests().request = 0;
    windowRequests().response = 0;
    addToolbar(toolbar_);
    // Closing answers Cancelled when the window was opened to select a record, and Completed
    // otherwise.
    addItem(kFunctionsClose, REQUEST == classlib::RequestSelect ? classlib::ResponseCancelled
                                                                : classlib::ResponseCompleted);
    files_.open();
    FILESOPENED = true;
    open();
    // bindRecord runs after open() because it binds controls of window().
    bindRecord();
    window()->setProperty(kFunctionsList, window::PropLineHeight, 0);
    browse_.init(kFunctionsList, browse_.rows, *relationManager(func), *this);
    // Insert, Change and Delete are wired only when the window is not just viewing; run() refuses
    // view requests as well.
    if (REQUEST != classlib::RequestView) {
      browse_.INSERTCONTROL = kFunctionsInsert;
      browse_.CHANGECONTROL = kFunctionsChange;
      browse_.DELETECONTROL = kFunctionsDelete;
    }
    browse_.ASKPROCEDURE = 1;
    quickFind_.open();
    browse_.setSort(browse_.addSortOrder());
    const runtime::RecordLayout& file = func.get().layout();
    const runtime::RecordLayout& row = browse_.rows.layout();
    // Each row field whose label func also knows is copied from the record, for example
    // "FUN:NAME". A label the file lacks gives 0 and is skipped; FULLCODE_ICON and EXAMPLECODE are
    // set in setQueueRecord instead.
    for (int rowField = 1; rowField <= static_cast<int>(row.fieldCount()); ++rowField) {
      if (const int fileField = file.numberOf(row.field(rowField)->label); fileField != 0)
        browse_.addField(fileField, rowField);
    }
    // The toolbar's buttons act on the browse.
    toolbar_.setTarget(&browse_);
    browse_.formatManager.setStore(formats.get());
    browse_.formatManager.init(kProcedure, kListApplication, kFunctionsList, true, true, true);
    browse_.formatManager.options(kListSettingsFile, 0, true, 0);
    browse_.addPopupSource(browse_.formatManager);
    browse_.sizer.init();
    browse_.sizer.addList(kFunctionsList);
    browse_.header.init(browse_);  // not kept between runs
    // The list is first filled here, after the sort, fields, format manager, sizer and header are
    // all set up; the keyboard navigation is built afterwards.
    reset();
    nav_.build(0);
    return LevelBenign;
  }

  int kill() override {
    // When the base kill does not return benign, the files, parts and filter are left as they are.
    const int rc = WindowController::kill();
    if (rc != LevelBenign) return rc;
    files_.close();
    browse_.header.kill();
    browse_.formatManager.kill();
    browse_.sizer.kill();
    quickFind_.close();
    globalErrors().setProcedureName("");
    return rc;
  }

  // The sort header, the tab-stop navigation and the column sizer see each event first.
  int takeEvent() override {
    // The first handler that takes the event ends its processing; only an event none of them takes
    // reaches the library.
    if (browse_.header.takeEvent() != 0) return LevelBenign;
    if (nav_.takeKey()) return LevelBenign;
    if (browse_.sizer.takeEvent() != 0) return LevelBenign;
    return WindowController::takeEvent();
  }

  void reset(bool force = false) override {
    // After each reset the sort header reports its key again.
    WindowController::reset(force);
    browse_.header.setAlerts();
  }

  int takeAccepted() override {
    // The accepted control is read before base processing. The filter acts only when the base
    // returns benign.
    const int control = window()->accepted();
    const int rc = WindowController::takeAccepted();
    if (rc != LevelBenign) return rc;
    if (control == kFunctionsFindSwitch) quickFind_.switchAccepted();
    if (control == kFunctionsFindEntry) quickFind_.textAccepted();
    return LevelBenign;
  }

  // The browse's Insert, Change and Delete: update_functions with that request.
  int run(int number, int request) override {
    // Only browse procedure 1 is served. The request is narrowed into the shared byte that
    // update_functions reads, and its response is returned.
    if (number != 1 || REQUEST == classlib::RequestView) return classlib::ResponseCancelled;
    windowRequests().request = static_cast<std::uint8_t>(request);
    update_functions(links_);
    return windowRequests().response;
  }
  using WindowController::run;

 private:
  void bindRecord() {
    // The code text control shows memo 1 of func, the same memo setQueueRecord copies into
    // EXAMPLECODE.
    bindRecordFields(*window(), func.get(), kRecordFields);
    bindRecordMemo(*window(), kFunctionsCode, func.get(), 1);
  }

  TabStopNav& nav_;
  linkpulse::LinkSystem& links_;
  QuickFind quickFind_;
  FunctionsBrowse browse_;
  classlib::Toolbar toolbar_;
  WindowFiles files_{kFiles};
};

}  // namespace

const runtime::RecordLayout& FunctionsRow::layout() {
  // The static layout is built once, on first use. Its labels are what init matches against func's
  // fields.
  static const FieldDef fields[] = {
      GD_FIELD(FunctionsRow, FULLCODE, "FUN:FULLCODE"),
      GD_FIELD(FunctionsRow, FULLCODE_ICON, "FULLCODE_ICON"),
      GD_FIELD(FunctionsRow, NAME, "FUN:NAME"),
      GD_FIELD(FunctionsRow, DESCRIPTION, "FUN:DESCRIPTION"),
      GD_FIELD(FunctionsRow, EXAMPLECODE, "EXAMPLECODE"),
      GD_FIELD(FunctionsRow, FORUMLINK, "FUN:FORUMLINK"),
      GD_FIELD(FunctionsRow, ID, "FUN:ID"),
      GD_FIELD(FunctionsRow, MARK, "MARK"),
      GD_FIELD(FunctionsRow, VIEWPOSITION, "VIEWPOSITION"),
  };
  static const runtime::RecordLayout layout(fields, sizeof(FunctionsRow));
  return layout;
}

void addBrowseFunctionsResource() {
  window::WindowDefinition d;
  d.key = std::string(kBrowseFunctionsKey);
  d.label = std::string(kBrowseFunctionsLabel);
  d.title = "AGK Functions Database";
  d.icon = "AutoformatDoc.ico";
  d.at = {0, 0, 440, 300};
  d.resizable = true;
  d.add(1, ControlType::Sheet).at(4, 4, 432, 270);
  d.add(2, ControlType::Tab).text("Functions").parent(1);
  d.add(kFunctionsFindSwitch, ControlType::Button).text("Find Off").parent(2).at(10, 20, 44, 12);
  d.add(4, ControlType::Prompt).text("Find:").parent(2).at(60, 22, 22, 10);
  d.add(kFunctionsFindEntry, ControlType::Entry).picture("@s20").parent(2).at(84, 20, 90, 12);
  d.add(kFunctionsIgnoreCase, ControlType::Check)
      .text("Ingore Case")
      .values("1", "0")
      .parent(2)
      .at(180, 21, 60, 10);
  d.add(kFunctionsIncludeMemo, ControlType::Check)
      .text("Include Memo")
      .values("1", "0")
      .parent(2)
      .at(244, 21, 60, 10);
  // The two icon numbers are the values setQueueRecord puts into FULLCODE_ICON.
  d.add(kFunctionsList, ControlType::List)
      .format(kFunctionsListFormat)
      .iconList(kIconWorkingCode, "~14.ico")
      .iconList(kIconSnippet, "~16.ico")
      .parent(2)
      .at(10, 36, 420, 110);
  d.add(kFunctionsCode, ControlType::Text).parent(2).at(10, 150, 250, 96);
  d.add(8, ControlType::String).text("Posted by:").parent(2).at(266, 150, 40, 10);
  d.add(kFunctionsUser, ControlType::String).picture("@s29").parent(2).at(310, 150, 120, 10);
  d.add(kFunctionsDescription, ControlType::Text).parent(2).at(266, 164, 164, 66);
  d.add(kFunctionsForumLink, ControlType::Entry).picture("@s254").parent(2).at(266, 234, 164, 12);
  d.add(kFunctionsInsert, ControlType::Button).text("&Insert").at(200, 280, 54, 14);
  d.add(kFunctionsChange, ControlType::Button).text("&Change").at(258, 280, 54, 14);
  d.add(kFunctionsDelete, ControlType::Button).text("&Delete").at(316, 280, 54, 14);
  d.add(kFunctionsClose, ControlType::Button).text("Close").at(380, 280, 54, 14);
  // Registers the definition under the window module kModule.
  addModuleWindow(kModule, std::move(d));
  setWindowProcedure(WindowProcedure::browse_functions, [] { browse_functions(); });
}

void browse_functions(linkpulse::LinkSystem& links) {
  // links goes to the FunctionsWindow constructor and from there to every update_functions call.
  runAppWindow<FunctionsWindow>(kBrowseFunctionsKey, kBrowseFunctionsLabel, links);
}

}  // namespace app
