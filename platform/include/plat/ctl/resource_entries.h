// Entries of a control module's resource table written in code: a dialog
// template, a string, and a module's dialogs and strings together (its
// property pages', for instance). The entries point at the templates and
// texts, which must outlive the table.
#ifndef PLAT_CTL_RESOURCE_ENTRIES_H_
#define PLAT_CTL_RESOURCE_ENTRIES_H_

#include <cstring>
#include <set>
#include <span>
#include <vector>

#include "plat/dialog.h"
#include "plat/resources.h"

namespace plat {

inline ResourceEntry DialogResource(int id, const DialogTemplate& dialog) {
  return {RT_DIALOG, id, nullptr, &dialog, sizeof(DialogTemplate)};
}

inline ResourceEntry StringResource(int id, const char* text) {
  return {RT_STRING, id, nullptr, text, std::strlen(text)};
}

struct DialogResourceRow {
  int id;
  const DialogTemplate* dialog;
};

struct StringResourceRow {
  int id;
  const char* text;
};

// The dialogs in order, then the strings, each id once: where two rows share
// an id (one text named by two tables), the first one's text is entered.
inline std::vector<ResourceEntry> DialogAndStringResources(std::span<const DialogResourceRow> dialogs,
                                                           std::span<const StringResourceRow> strings) {
  std::vector<ResourceEntry> entries;
  entries.reserve(dialogs.size() + strings.size());
  for (const DialogResourceRow& row : dialogs) entries.push_back(DialogResource(row.id, *row.dialog));
  std::set<int> entered;
  for (const StringResourceRow& row : strings) {
    if (entered.insert(row.id).second) entries.push_back(StringResource(row.id, row.text));
  }
  return entries;
}

}  // namespace plat

#endif  // PLAT_CTL_RESOURCE_ENTRIES_H_
