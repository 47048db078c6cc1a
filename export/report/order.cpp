#include "export/report/order.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "export/report/html.h"
#include "export/report/numbers.h"
#include "export/read/dates.h"

namespace report {
namespace {

int DateKey(const Protocol& p) {
  return p.dated ? static_cast<int>(DateKey(p.date)) : INT_MAX;
}

// Each file's place among the files sorted by name; a file named twice
// keeps its first place.
std::vector<int> FileRanks(const std::vector<std::string>& files) {
  std::vector<int> rank(files.size()), byName(files.size());
  for (size_t f = 0; f < files.size(); f++) byName[f] = static_cast<int>(f);
  std::stable_sort(byName.begin(), byName.end(), [&](int a, int b) { return files[a] < files[b]; });
  for (size_t k = 0; k < byName.size(); k++) rank[byName[k]] = static_cast<int>(k);
  return rank;
}

template <class Key>
void SortBy(std::vector<uint32_t>& order, const std::vector<Key>& keys) {
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
}

}  // namespace

std::u16string NameKey(std::string_view cp866) {
  std::u16string key;
  for (unsigned char c : cp866) {
    char16_t k = c;
    if (c >= 'a' && c <= 'z') k = c - 32;
    else if (c >= 0x80 && c <= 0x9F) k = 0x400 + 2 * (c - 0x80);         // А-Я
    else if (c >= 0xA0 && c <= 0xAF) k = 0x400 + 2 * (c - 0xA0);         // а-п
    else if (c >= 0xE0 && c <= 0xEF) k = 0x400 + 2 * (c - 0xE0 + 16);    // р-я
    else if (c == 0xF0 || c == 0xF1) k = 0x400 + 2 * 5 + 1;              // Ё, ё after Е
    key += k;
  }
  return key;
}

std::vector<uint32_t> SubjectOrder(SortOrder sort, RecordStore& records, const std::vector<std::string>& files) {
  const uint32_t n = records.size();
  std::vector<uint32_t> order(n);
  for (uint32_t i = 0; i < n; i++) order[i] = i;
  if (sort == SortOrder::kRead) return order;
  Protocol p;
  int file;
  if (sort == SortOrder::kName) {
    std::vector<std::u16string> keys(n);
    for (uint32_t i = 0; i < n; i++)
      if (records.Load(i, &p, &file)) keys[i] = NameKey(p.subjectName);
    SortBy(order, keys);
    return order;
  }
  std::vector<int> keys(n);
  for (uint32_t i = 0; i < n; i++)
    if (records.Load(i, &p, &file)) keys[i] = sort == SortOrder::kDate ? DateKey(p) : file;
  if (sort == SortOrder::kFile) {
    std::vector<int> rank = FileRanks(files);
    for (int& k : keys) k = rank[k];
  }
  SortBy(order, keys);
  return order;
}

PartsPlace PartsBeside(const std::string& name) {
  PartsPlace place;
  size_t slash = name.find_last_of("/\\");
  std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  place.base = slash == std::string::npos ? name : name.substr(slash + 1);
  size_t dot = place.base.rfind('.');
  place.folder = (dot == std::string::npos || dot == 0 ? place.base : place.base.substr(0, dot)) + "_files";
  place.path = dir + place.folder;
  return place;
}

std::string PartName(long part) {
  char name[48];
  std::snprintf(name, sizeof name, "subjects-%03ld.html", part + 1);
  return name;
}

void SubjectHref(std::string& o, const Links& l, long id) {
  if (!l.folder.empty()) {
    AppendUrlPath(o, l.folder);
    o += '/';
    o += PartName(l.PartOf(id));
  }
  o += "#s";
  AddInt(o, id);
}

void TableHref(std::string& o, const Links& l, long id) {
  if (!l.folder.empty()) {
    o += "../";
    AppendUrlPath(o, l.report);
  }
  o += "#t";
  AddInt(o, id);
}

}  // namespace report
