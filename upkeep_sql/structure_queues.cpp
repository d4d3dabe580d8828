#include "upkeep_sql/structure_queues.h"

namespace upkeep_sql {

DeclaredStructure& declaredStructure() {
  thread_local DeclaredStructure structure;
  return structure;
}

LiveStructure& liveStructure() {
  static LiveStructure structure;
  return structure;
}

std::vector<std::string> KeyFieldNames(std::string_view fields) {
  std::vector<std::string> names;
  std::size_t start = fields.find_first_not_of(' ');
  while (start != std::string_view::npos) {
    const std::size_t end = fields.find(' ', start);
    names.emplace_back(fields.substr(start, end - start));
    start = end == std::string_view::npos ? end : fields.find_first_not_of(' ', end);
  }
  return names;
}

}  // namespace upkeep_sql
