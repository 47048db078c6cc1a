#include "export/write/xlsx.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "export/files/epoch.h"
#include "export/files/platform.h"
#include "export/measures/compare.h"
#include "export/measures/table.h"
#include "export/read/utf8.h"
#include "export/write/spss_dictionary.h"
#include "intl/texts.h"

namespace {

static_assert(XlsxWorkbook::kSheetRows == LXW_ROW_MAX);

constexpr char kTitle[] = "Показатели и формы агрессии";
constexpr char kProtocolSheet[] = "Протоколы";
constexpr char kDateFormat[] = "dd.mm.yyyy";
constexpr unsigned kMaxWidth = 60;  // characters of a column at most
// Closing needs, besides a copy of the largest sheet's rows, room for the
// other parts of the workbook, which are small.
constexpr uintmax_t kCloseRoom = 256 << 10;

constexpr double kLineHeight = 15;  // points, of a row of the default font

// Characters, not bytes, of UTF-8 text.
unsigned Width(std::string_view utf8) {
  return static_cast<unsigned>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A birth year is a number when it reads back as typed; "0123" or "19x5"
// stay text, so that nothing typed is lost.
bool WholeNumber(std::string_view text, long* value) {
  if (text.empty() || text.size() > 9 || (text[0] == '0' && text.size() > 1)) return false;
  long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// Printed, a sheet is A4 across with its grid, and its header row heads
// every page.
void PrintSetup(lxw_worksheet* sheet) {
  constexpr uint8_t kA4 = 9;
  worksheet_set_paper(sheet, kA4);
  worksheet_set_landscape(sheet);
  worksheet_gridlines(sheet, LXW_SHOW_ALL_GRIDLINES);
  worksheet_repeat_rows(sheet, 0, 0);
}

// The lines a text takes wrapped at word breaks in a column of width
// characters (of the digit 0, as a column's width counts them; Cyrillic
// text of the statements is about as wide, LibreOffice's print shows).
int WrappedLines(std::string_view utf8, unsigned width) {
  const unsigned room = std::max(1u, width);
  int lines = 1;
  unsigned at = 0;  // characters on the current line
  size_t i = 0;
  while (i < utf8.size()) {
    size_t end = utf8.find(' ', i);
    if (end == std::string_view::npos) end = utf8.size();
    unsigned word = Width(utf8.substr(i, end - i));
    if (at > 0 && at + 1 + word > room) {
      lines++;
      at = 0;
    }
    at += (at > 0) + word;
    while (at > room) {  // a word longer than the line breaks inside
      lines++;
      at -= room;
    }
    i = end + 1;
  }
  return lines;
}

unsigned Digits(long v) {
  unsigned n = v < 0 ? 2 : 1;
  for (v = v < 0 ? -v : v; v >= 10; v /= 10) n++;
  return n;
}

// Writes a sheet's cells and keeps each column as wide as its longest
// value, in characters, up to kMaxWidth.
class Cells {
 public:
  Cells(lxw_worksheet* sheet, std::vector<unsigned>& widths) : sheet_(sheet), widths_(widths) {}

  // The header row, frozen; its cells leave room for the filter's button.
  void Head(std::initializer_list<const char*> names, lxw_format* bold) {
    lxw_col_t col = 0;
    for (const char* name : names) HeadCell(col++, name, bold);
    worksheet_freeze_panes(sheet_, 1, 0);
    PrintSetup(sheet_);
  }
  void HeadCell(lxw_col_t col, const char* name, lxw_format* bold) {
    worksheet_write_string(sheet_, 0, col, name, bold);
    Fit(col, Width(name) + 2);
  }
  // A head in Russian over its code, on two lines of the cell.
  void HeadCell(lxw_col_t col, const std::string& head, const std::string& code, lxw_format* format) {
    worksheet_write_string(sheet_, 0, col, (head + "\n" + code).c_str(), format);
    Fit(col, std::max(Width(head), Width(code)) + 2);
  }
  // A string cell is never run as a formula, whatever it begins with.
  void Text(lxw_row_t row, lxw_col_t col, const char* utf8, lxw_format* format = nullptr) {
    worksheet_write_string(sheet_, row, col, utf8, format);
    Fit(col, Width(utf8));
  }
  // A line of text that runs across the columns without widening its own.
  void Note(lxw_row_t row, lxw_col_t col, const char* utf8, lxw_format* format = nullptr) {
    worksheet_write_string(sheet_, row, col, utf8, format);
  }
  void Number(lxw_row_t row, lxw_col_t col, long v, lxw_format* format = nullptr) {
    worksheet_write_number(sheet_, row, col, static_cast<double>(v), format);
    Fit(col, Digits(v));
  }
  // With two decimals (format).
  void Decimal(lxw_row_t row, lxw_col_t col, double v, lxw_format* format) {
    worksheet_write_number(sheet_, row, col, v, format);
    Fit(col, Digits(static_cast<long>(v)) + 3);
  }
  void Date(lxw_row_t row, lxw_col_t col, const CalendarDate& d, lxw_format* format) {
    lxw_datetime when{d.year, d.month, d.day, 0, 0, 0};
    worksheet_write_datetime(sheet_, row, col, &when, format);
    Fit(col, sizeof kDateFormat - 1);
  }
  // Sets the columns' widths, from what was written.
  void Apply() {
    for (lxw_col_t col = 0; col < widths_.size(); col++)
      worksheet_set_column(sheet_, col, col, std::min(widths_[col], kMaxWidth) + 1.0, nullptr);
  }

 private:
  void Fit(lxw_col_t col, unsigned width) {
    if (col >= widths_.size()) widths_.resize(col + 1);
    widths_[col] = std::max(widths_[col], width);
  }

  lxw_worksheet* sheet_;
  std::vector<unsigned>& widths_;
};

// The statements that score on scale k with a yes (yes) or a no, as "1, 9, 17".
std::string ScoringItems(int k, bool yes) {
  std::string list;
  for (int i = 0; i < kItemCount; i++) {
    if (ItemPlaces[i].scale != k || CountsOnNo(i) == yes) continue;
    if (!list.empty()) list += ", ";
    list += std::to_string(i + 1);
  }
  return list;
}

struct ComparisonFormats {
  lxw_format *bold, *decimal, *decimal3;
};

// Under the summary, past a blank row: every pair of groups compared,
// measure by measure, as the report has it, and what the figures are.
void ComparisonRows(Cells& cells, lxw_row_t row, const std::string& heading,
                    const std::vector<std::pair<const NamedGroup*, const NamedGroup*>>& pairs,
                    const ComparisonFormats& f) {
  if (pairs.empty()) return;
  row += 2;
  cells.Note(row, 0, ("Сравнение групп: " + heading).c_str(), f.bold);
  row++;
  lxw_col_t col = 0;
  for (const char* head : {"Группа 1", "Группа 2", "Шкала, индекс", "Название", "N 1", "Среднее 1", "Ст. откл. 1",
                           "N 2", "Среднее 2", "Ст. откл. 2", "Разность средних", "t Уэлча", "ст. св.", "p",
                           "d Коэна", "p < 0,05"})
    cells.Text(row, col++, head, f.bold);
  for (auto [a, b] : pairs)
    for (int m = 0; m < kMeasures; m++) {
      Comparison c = Compare(*a->stats, *b->stats, m);
      row++;
      cells.Text(row, 0, a->name.c_str());
      cells.Text(row, 1, b->name.c_str());
      cells.Text(row, 2, MeasureLabel(m));
      cells.Text(row, 3, MeasureName(m));
      for (int k = 0; k < 2; k++) {
        cells.Number(row, 4 + 3 * k, c.n[k]);
        cells.Decimal(row, 5 + 3 * k, c.mean[k], f.decimal);
        cells.Decimal(row, 6 + 3 * k, c.sd[k], f.decimal);
      }
      cells.Decimal(row, 10, c.difference, f.decimal);
      if (c.tested) {
        cells.Decimal(row, 11, c.t, f.decimal);
        cells.Decimal(row, 12, c.df, f.decimal);
        cells.Decimal(row, 13, c.p, f.decimal3);
        cells.Decimal(row, 14, c.d, f.decimal);
        cells.Text(row, 15, c.p < kSignificance ? "да" : "нет");
      } else {
        cells.Text(row, 11, "все значения одинаковы");
      }
    }
  // In lines no wider than the table: a print runs as wide as its widest
  // text, and one long line shrank the whole sheet on the page.
  row++;
  for (const char* line : {"t Уэлча — t-критерий без допущения о равенстве дисперсий; ст. св. — его степени свободы "
                           "(по Уэлчу — Саттертуэйту);",
                           "p — двусторонний; d Коэна — разность средних, делённая на объединённое стандартное "
                           "отклонение обеих групп.",
                           "Шкалы — в процентах, индексы — как в протоколе."})
    cells.Note(++row, 0, line);
}

}  // namespace

XlsxWorkbook::~XlsxWorkbook() { Discard(); }

void XlsxWorkbook::Discard() {
  if (book_) lxw_workbook_free(book_);
  book_ = nullptr;
}

void XlsxWorkbook::AddFormats() {
  bold_ = workbook_add_format(book_);
  format_set_bold(bold_);
  date_ = workbook_add_format(book_);
  format_set_num_format(date_, kDateFormat);
  decimal_ = workbook_add_format(book_);
  format_set_num_format(decimal_, "0.00");
  decimal3_ = workbook_add_format(book_);
  format_set_num_format(decimal3_, "0.000");
  wrap_ = workbook_add_format(book_);
  format_set_text_wrap(wrap_);
  format_set_align(wrap_, LXW_ALIGN_VERTICAL_TOP);
  head_ = workbook_add_format(book_);
  format_set_bold(head_);
  format_set_text_wrap(head_);
  format_set_align(head_, LXW_ALIGN_VERTICAL_TOP);
}

// The protocol sheet's header row.
void XlsxWorkbook::WriteProtocolHead() {
  Cells cells(protocols_, widths_);
  // Each column's Russian head over the code the CSV (and an analyst's
  // script) knows it by.
  worksheet_set_row(protocols_, 0, 2 * kLineHeight, nullptr);
  for (size_t i = 0; i < columns_.size(); i++) {
    Column c = columns_[i];
    cells.HeadCell(static_cast<lxw_col_t>(i), DescribeColumn(c).head,
                   c.kind == ColumnKind::kDate ? kDateColumn : ColumnName(c), head_);
  }
  // The name stays in sight with the header, on the screen and on every
  // printed page.
  worksheet_freeze_panes(protocols_, 1, 1);
  PrintSetup(protocols_);
  worksheet_repeat_columns(protocols_, 0, 0);
}

bool XlsxWorkbook::Open(std::string* error) {
  // The temporary files go to the exporter's scratch folder, named, so
  // that their room can be looked at.
  scratch_ = TemporaryFolder();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = scratch_.data();
  auto refuse = [&](const std::string& why) {
    *error = Format(_("cannot write %s: %s"), output()->name().c_str(), why.c_str());
    return false;
  };
  book_ = workbook_new_opt(output()->path().c_str(), &options);
  if (!book_) return refuse(_("cannot make the workbook"));
  lxw_doc_properties properties{};
  properties.title = const_cast<char*>(kTitle);
  properties.created = SourceDateEpoch();
  workbook_set_properties(book_, &properties);

  AddFormats();

  // Each sheet's rows go to a temporary file of their own.
  for (const char* name : {kProtocolSheet, "Шкалы", "Вопросы", "Сводка", "Переменные"}) {
    lxw_worksheet* sheet = workbook_add_worksheet(book_, name);
    if (!sheet) {
      Discard();
      return refuse(Format(_("cannot make the workbook's temporary files in %s"), scratch_.c_str()));
    }
    sheets_.push_back(sheet);
  }
  protocols_ = sheets_[0];
  columns_ = PersonColumns(norms_);
  ages_.assign(bands_.count() + 1, GroupStats{});
  WriteProtocolHead();
  WriteScales();
  WriteItems();
  WriteVariables();
  return true;
}

void XlsxWorkbook::BeginFile(std::string_view file) {
  file_ = file;
  files_.push_back(Group{});
  AppendWellFormed(files_.back().name, file, kReplacementCharacter);
}

void XlsxWorkbook::Add(const Protocol& p) {
  int16_t v[kMeasures];
  MeasureValues(v, p);
  files_.back().stats.Add(v);
  sexes_[p.male].Add(v);
  ages_[p.age == kNoAge ? bands_.count() : bands_.BandOf(p.age)].Add(v);
  if (row_ + 1 >= sheetRows_) {
    full_ = true;
    return;
  }
  lxw_row_t row = ++row_;
  Cells cells(protocols_, widths_);
  Standing s[kMeasures];
  if (norms_.norms) RowStandings(norms_, p, s);
  for (size_t i = 0; i < columns_.size(); i++) {
    Column c = columns_[i];
    lxw_col_t col = static_cast<lxw_col_t>(i);
    if (c.kind == ColumnKind::kDate) {
      if (p.dated) cells.Date(row, col, p.date, date_);
      continue;
    }
    if (c.kind == ColumnKind::kT || c.kind == ColumnKind::kLevel) {
      long n = NormNumberIn(c, s);
      if (n == kNoNumber) continue;
      if (c.kind == ColumnKind::kT)
        cells.Number(row, col, n);
      else
        cells.Text(row, col, NormLevelName(s[c.index].level));
      continue;
    }
    if (!IsText(c)) {
      if (long n = NumberIn(c, p); n != kNoNumber) cells.Number(row, col, n);
      continue;
    }
    text_.clear();
    AppendTextIn(text_, c, file_, p);
    long year;
    if (text_.empty()) {
      // Left empty, as the CSV has it.
    } else if (c.kind == ColumnKind::kField && c.index == kFieldBirthYear && WholeNumber(text_, &year)) {
      cells.Number(row, col, year);
    } else {
      cells.Text(row, col, text_.c_str());
    }
  }
}

void XlsxWorkbook::WriteScales() {
  std::vector<unsigned> widths;
  Cells cells(sheets_[1], widths);
  cells.Head({"Код", "Название", "Утверждений", "Балл за «да»", "Балл за «нет»", "Расчёт"}, bold_);
  lxw_row_t row = 0;
  for (int k = 0; k < kScaleCount; k++) {
    row++;
    cells.Text(row, 0, ScaleLabels[k]);
    cells.Text(row, 1, kScaleNames[k]);
    cells.Number(row, 2, ScaleSizes[k]);
    cells.Text(row, 3, ScoringItems(k, true).c_str());
    cells.Text(row, 4, ScoringItems(k, false).c_str());
    cells.Text(row, 5, ("100 × сырой балл / " + std::to_string(ScaleSizes[k]) + ", %").c_str());
  }
  for (const IndexInfo& index : kIndices) {
    row++;
    cells.Text(row, 0, index.label);
    cells.Text(row, 1, index.name);
    cells.Text(row, 5, index.formula);
  }
  cells.Apply();
  worksheet_fit_to_pages(sheets_[1], 1, 0);
}

void XlsxWorkbook::WriteItems() {
  std::vector<unsigned> widths;
  Cells cells(sheets_[2], widths);
  cells.Head({"№", "Утверждение", "Шкала", "Балл за ответ"}, bold_);
  // A wrapped row is as high as its lines: a spreadsheet grows it on the
  // screen, but neither a printout nor a PDF from LibreOffice does, where
  // the lines ran into the next row. The rows go out in order (the
  // library's constant-memory mode): the column's width is known first.
  unsigned width = 0;
  for (int i = 0; i < kItemCount; i++) width = std::max(width, Width(ItemStatement(i)));
  width = std::min(width, kMaxWidth);
  for (int i = 0; i < kItemCount; i++) {
    lxw_row_t row = static_cast<lxw_row_t>(i + 1);
    int lines = WrappedLines(ItemStatement(i), width);
    if (lines > 1) worksheet_set_row(sheets_[2], row, kLineHeight * lines, nullptr);
    // The longer statements wrap in their cell; the row's other cells
    // stand at its top beside them.
    cells.Number(row, 0, i + 1, wrap_);
    cells.Text(row, 1, ItemStatement(i).c_str(), wrap_);
    cells.Text(row, 2, ScaleLabels[ItemPlaces[i].scale], wrap_);
    cells.Text(row, 3, CountsOnNo(i) ? "нет" : "да", wrap_);
  }
  cells.Apply();
  worksheet_fit_to_pages(sheets_[2], 1, 0);
}

// Every column of «Протоколы», in its order there: its codes in the CSV
// and the SPSS files, its head, label and unit (measures/table.h's one
// wording, which the SPSS labels have too).
void XlsxWorkbook::WriteVariables() {
  std::vector<unsigned> widths;
  Cells cells(sheets_[4], widths);
  cells.Head({"Столбец", "Код в CSV", "Переменная SPSS", "Заголовок", "Название", "Единица или значения"}, bold_);
  lxw_row_t row = 0;
  for (Column c : columns_) {
    ColumnText t = DescribeColumn(c);
    row++;
    cells.Text(row, 0, c.kind == ColumnKind::kDate ? kDateColumn : ColumnName(c).c_str());
    // The CSV has the date read as text, test_date_iso; the workbook and
    // SPSS as a date.
    cells.Text(row, 1, ColumnName(c).c_str());
    cells.Text(row, 2, SpssName(c).c_str());
    cells.Text(row, 3, t.head.c_str());
    cells.Text(row, 4, t.label.c_str());
    cells.Text(row, 5, t.unit.c_str());
  }
  worksheet_autofilter(sheets_[4], 0, 0, row, 5);
  cells.Apply();
  worksheet_fit_to_pages(sheets_[4], 1, 0);
}

// Every protocol together, then each file on its own when several brought
// protocols; the percentages and the indices.
void XlsxWorkbook::WriteSummary() {
  std::vector<unsigned> widths;
  Cells cells(sheets_[3], widths);
  cells.Head({"Группа", "N", "Шкала, индекс", "Название", "Среднее, %", "Ст. откл.", "Медиана", "Мин.", "Макс."},
             bold_);
  GroupStats all;
  int contributing = 0;
  for (const Group& f : files_) {
    all.Merge(f.stats);
    contributing += f.stats.size() > 0;
  }
  std::vector<const Group*> groups;
  Group everything{"все протоколы", all};
  if (all.size() > 0) groups.push_back(&everything);
  if (contributing > 1)
    for (const Group& f : files_)
      if (f.stats.size() > 0) groups.push_back(&f);
  // The sexes and the age bands as the report groups them: two subjects
  // or more, and not every one.
  std::vector<Group> cohorts = {{"мужчины", sexes_[1]}, {"женщины", sexes_[0]}};
  for (int b = 0; b < bands_.count(); b++) cohorts.push_back({bands_.Name(b), ages_[b]});
  cohorts.push_back({"возраст не указан", ages_.back()});
  for (const Group& c : cohorts)
    if (c.stats.size() > 1 && c.stats.size() < all.size()) groups.push_back(&c);
  lxw_row_t row = 0;
  for (const Group* g : groups) {
    for (int m = 0; m < kMeasures; m++) {
      MeasureSummary s = g->stats.Summary(m);
      row++;
      cells.Text(row, 0, g->name == "-" ? "стандартный ввод" : g->name.c_str());
      cells.Number(row, 1, g->stats.size());
      cells.Text(row, 2, MeasureLabel(m));
      cells.Text(row, 3, MeasureName(m));
      cells.Decimal(row, 4, s.mean, decimal_);
      // One subject has no deviation: the cell stays empty.
      if (g->stats.size() > 1) cells.Decimal(row, 5, s.sd, decimal_);
      cells.Decimal(row, 6, s.median, decimal_);
      cells.Number(row, 7, s.min);
      cells.Number(row, 8, s.max);
    }
  }
  if (row > 0) worksheet_autofilter(sheets_[3], 0, 0, row, 8);
  std::string heading;
  std::vector<NamedGroup> compared = Compared(&heading);
  ComparisonRows(cells, row, heading, ComparedPairs(compared), {bold_, decimal_, decimal3_});
  cells.Apply();
  worksheet_fit_to_pages(sheets_[3], 1, 0);
}

// The groups the comparison takes, in the report's order.
std::vector<NamedGroup> XlsxWorkbook::Compared(std::string* heading) const {
  std::vector<NamedGroup> groups;
  switch (compare_) {
    case CompareBy::kSex:
      *heading = "женщины и мужчины";
      groups = {{"женщины", &sexes_[0]}, {"мужчины", &sexes_[1]}};
      break;
    case CompareBy::kFile:
      *heading = "файлы";
      for (const Group& f : files_) groups.push_back({f.name == "-" ? "стандартный ввод" : f.name, &f.stats});
      break;
    case CompareBy::kAge:
      *heading = "возрастные группы";
      for (int b = 0; b < bands_.count(); b++) groups.push_back({bands_.Name(b), &ages_[b]});
      break;
  }
  return groups;
}

bool XlsxWorkbook::Fail(const std::string& why, std::string* error) {
  *error = why;
  Discard();
  return false;
}

bool XlsxWorkbook::Finish(Outputs&, std::string* error) {
  // Rows left out would be protocols lost without a sign.
  if (full_)
    return Fail(Format(P_("a sheet holds %ld protocol at most", "a sheet holds %ld protocols at most", sheetRows_ - 1),
                       static_cast<long>(sheetRows_ - 1)),
                error);
  WriteSummary();
  worksheet_autofilter(protocols_, 0, 0, row_, static_cast<lxw_col_t>(columns_.size() - 1));
  Cells(protocols_, widths_).Apply();
  // The library does not look at its writes to temporary files: a file
  // system that filled up would give a workbook short of rows, or one that
  // does not open, and no error. The rows are checked, and closing copies
  // each sheet's rows into one more temporary file there: room for the
  // largest is checked before.
  uintmax_t largest = 0;
  for (lxw_worksheet* sheet : sheets_) {
    std::FILE* rows = sheet->optimize_tmpfile;
    if (!rows) continue;
    long size = (std::fflush(rows) == 0 && !std::ferror(rows)) ? std::ftell(rows) : -1;
    if (size < 0) return Fail(Format(_("its temporary file in %s failed"), scratch_.c_str()), error);
    largest = std::max(largest, static_cast<uintmax_t>(size));
  }
  std::error_code failed;
  std::filesystem::space_info room = std::filesystem::space(scratch_, failed);
  if (!failed && room.available < largest + kCloseRoom)
    return Fail(Format(_("no room for its temporary files in %s"), scratch_.c_str()), error);
  lxw_error result = workbook_close(book_);
  book_ = nullptr;
  if (result != LXW_NO_ERROR) {
    *error = lxw_strerror(result);
    return false;
  }
  return true;
}
