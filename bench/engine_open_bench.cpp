// The cost of opening the program's five data files through ds_FileOpen, registered with the
// upgrade engine as the program registers them, against plain OPENs of the same files and
// against plain SQLite opens of them: each iteration opens all five and closes them again. A
// plain SQLite open reads its table's row of the table list, the least a program must read to
// know what the file holds. Cold and warm opens are timed apart:
//  - cold: no connection to the file is open before (a program's first open of it): ours closes
//    the connections it kept, plain SQLite connects with the driver's settings and closes;
//  - warm: the file was opened before in the process: ours takes back the connections it kept,
//    plain SQLite keeps its connections and its prepared statement between opens.
// After Google Benchmark's table it prints "ratio engine_open <ds_FileOpen/OPEN>" (both warm),
// "ratio engine_open_cold <ds_FileOpen/SQLite, cold>" and "ratio engine_open_warm
// <ds_FileOpen/SQLite, warm>".
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/dictionary/declarations.h"
#include "app/dictionary/upgrade_registration.h"
#include "bench/times_reporter.h"
#include "platform/files/cask_data_file.h"
#include "platform/files/cask_kept_connections.h"
#include "platform/files/cask_name.h"
#include "platform/files/file_driver.h"
#include "platform/runtime/error_state.h"
#include "upkeep/file_open.h"

namespace {

const files::PerThreadFile* const kDataFiles[] = {&app::projects, &app::categort, &app::template_,
                                                  &app::codeby, &app::func};
constexpr int kMode = 0x42;

// Opens every data file with `open`, then closes them; ends the run when an open fails.
template <class Open>
void openAndClose(Open open) {
  for (const files::PerThreadFile* file : kDataFiles) {
    open(file->get());
    if (runtime::ERRORCODE() != 0) {
      std::fprintf(stderr, "open of %s failed: %s\n", file->spec().label.data(),
                   runtime::ERROR().c_str());
      std::exit(1);
    }
  }
  for (const files::PerThreadFile* file : kDataFiles) files::CLOSE(file->get());
}

void plainOpen(benchmark::State& state) {
  for (auto _ : state) openAndClose([](files::FileDeclaration& file) { files::OPEN(file, kMode); });
}

constexpr char kTableRow[] =
    "SELECT id, record_size, unique_keys, memo_count, layout, keys, owner, stale FROM cask_table "
    "WHERE name = ''";

[[noreturn]] void plainFailure(const std::string& path, sqlite3* db) {
  std::fprintf(stderr, "plain open of %s failed: %s\n", path.c_str(), sqlite3_errmsg(db));
  std::exit(1);
}

// The data files' paths as the driver opens them.
std::vector<std::string> dataPaths() {
  std::vector<std::string> paths;
  for (const files::PerThreadFile* file : kDataFiles)
    paths.push_back(files::parseCaskName(files::NAME(file->get())).file);
  return paths;
}

// Reads the table's row with `meta` and resets it.
void readTableRow(const std::string& path, sqlite3* db, sqlite3_stmt* meta) {
  if (sqlite3_step(meta) != SQLITE_ROW) plainFailure(path, db);
  sqlite3_reset(meta);
}

// Connects to every data file with plain SQLite as the driver connects (the same journal, sync
// and cache settings), reads its table's row of the table list, and closes it again.
void sqliteColdOpen(benchmark::State& state) {
  const std::vector<std::string> paths = dataPaths();
  const std::string settings = std::string(
                                   "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; "
                                   "PRAGMA cell_size_check=ON; ") +
                               files::kCachePragmas;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      sqlite3* db = nullptr;
      sqlite3_stmt* meta = nullptr;
      if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                          nullptr) != SQLITE_OK ||
          sqlite3_exec(db, settings.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
          sqlite3_prepare_v2(db, kTableRow, -1, &meta, nullptr) != SQLITE_OK)
        plainFailure(path, db);
      readTableRow(path, db, meta);
      sqlite3_finalize(meta);
      sqlite3_close_v2(db);
    }
  }
}

// Reads every data file's row of the table list again on connections and a statement kept
// open between the iterations.
void sqliteWarmOpen(benchmark::State& state) {
  const std::vector<std::string> paths = dataPaths();
  std::vector<std::pair<sqlite3*, sqlite3_stmt*>> kept;
  for (const std::string& path : paths) {
    sqlite3* db = nullptr;
    sqlite3_stmt* meta = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db, files::kCachePragmas, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, kTableRow, -1, &meta, nullptr) != SQLITE_OK)
      plainFailure(path, db);
    kept.emplace_back(db, meta);
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < paths.size(); ++i)
      readTableRow(paths[i], kept[i].first, kept[i].second);
  }
  for (const auto& [db, meta] : kept) {
    sqlite3_finalize(meta);
    sqlite3_close_v2(db);
  }
}

void engineOpen(benchmark::State& state) {
  for (auto _ : state) {
    openAndClose([](files::FileDeclaration& file) { upkeep::ds_FileOpen(file, kMode); });
  }
}

// As engineOpen, each file's kept connection closed after its close.
void engineColdOpen(benchmark::State& state) {
  const std::vector<std::string> paths = dataPaths();
  for (auto _ : state) {
    openAndClose([](files::FileDeclaration& file) { upkeep::ds_FileOpen(file, kMode); });
    for (const std::string& path : paths) files::forgetKeptConnections(path);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = (std::filesystem::temp_directory_path() / "gd_bench_XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  for (const files::PerThreadFile* file : kDataFiles) files::CREATE(file->get());
  app::registerWithUpgradeEngine();

  benchmark::RegisterBenchmark("open/sqlite_cold", sqliteColdOpen)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("open/engine_cold", engineColdOpen)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("open/sqlite_warm", sqliteWarmOpen)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("open/raw", plainOpen)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("open/engine", engineOpen)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto printRatio = [&](const char* operation, const char* ours, const char* raw) {
    if (reporter.times[raw] > 0 && reporter.times[ours] > 0)
      std::printf("ratio %s %.2f\n", operation, reporter.times[ours] / reporter.times[raw]);
  };
  printRatio("engine_open", "open/engine", "open/raw");
  printRatio("engine_open_cold", "open/engine_cold", "open/sqlite_cold");
  printRatio("engine_open_warm", "open/engine", "open/sqlite_warm");
  benchmark::Shutdown();

  for (const files::PerThreadFile* file : kDataFiles) file->release();
  std::filesystem::current_path(before);
  std::filesystem::remove_all(folder);
  return 0;
}
