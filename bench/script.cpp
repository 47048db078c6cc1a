/*
 * Builds fixed key sequences that take the program from the title screen to exit. Small helpers
 * turn keys and characters into steps, each with a kind and, where one is given, a text expected
 * afterwards. The run with upsets is the plain administration with terminal changes spliced in, so
 * edits to the plain one carry over.
 */
#include "bench/script.h"

namespace {

Step K(Kind kind, Key key, std::string expect = {}) { return {kind, false, key, 0, std::move(expect), 0}; }
Step C(Kind kind, uint32_t ch, std::string expect = {}) { return {kind, true, Key::kEnter, ch, std::move(expect), 0}; }

// UTF-8 to code points.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = s[i];
    // The lead byte gives the length and the mask strips its marker bits: И is D0 98, so n is 2,
    // 0xD0 & 0x1f is 0x10, and the second byte makes it 0x418.
    int n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
    uint32_t c = n == 1 ? b : b & (0x7f >> n);
    // The bound keeps a sequence cut short at the end of s from reading past it.
    for (int j = 1; j < n && i + j < s.size(); j++) c = c << 6 | (s[i + j] & 0x3f);
    out += c;
    i += n;
  }
  return out;
}

void Type(std::vector<Step>& v, const std::string& text, const std::string& next) {
  for (char32_t c : Decode(text)) v.push_back(C(Kind::kFormTyping, c));
  v.push_back(K(Kind::kFormNext, Key::kEnter, next));
}

}  // namespace

const char* KindName(Kind kind) {
  // Indexed by the value of Kind, so the order must follow the enum; kCount has no name.
  static const char* names[] = {
      "title (F1, Enter)", "form typing",      "form next field",  "dialog toggle",
      "dialog accept",     "item answer",      "item next",        "last item (saves)",
      "item ignored key",  "viewer Up/Down",   "viewer PgUp/PgDn", "viewer edge beep",
      "leave screen Esc",  "exit",
  };
  return names[static_cast<int>(kind)];
}

std::vector<Step> Smoke() { return {K(Kind::kExit, Key::kEsc)}; }

std::vector<Step> Administration() {
  std::vector<Step> v;
  v.push_back(K(Kind::kTitle, Key::kF1, "МОСКВА, 1999"));
  v.push_back(K(Kind::kTitle, Key::kF1, "МОСКВА, 1999"));
  v.push_back(K(Kind::kTitle, Key::kEnter, "Введите Фамилию"));

  // A name with a typing slip put right.
  for (char32_t c : Decode("Иванова Марии")) v.push_back(C(Kind::kFormTyping, c));
  // Takes off the last и, so that the next text completes Мария.
  v.push_back(K(Kind::kFormTyping, Key::kBackspace));
  Type(v, "я Петровна", "Введите профессию");
  Type(v, "учитель-логопед", "Введите год рождения");
  Type(v, "1985", "Введите пол");
  Type(v, "Ж", "Введите дату");
  Type(v, "22.12.2026", "ПРАВИЛЬНО ?");
  // Two moves between two buttons bring the highlight back to where it began.
  v.push_back(K(Kind::kToggle, Key::kTab));
  v.push_back(K(Kind::kToggle, Key::kRight));
  v.push_back(K(Kind::kDialogEnter, Key::kEnter, "ИНСТРУКЦИЯ"));

  // The instruction text fits one page: the moves only beep.
  v.push_back(K(Kind::kViewerBeep, Key::kDown));
  v.push_back(K(Kind::kViewerBeep, Key::kPgDn));
  v.push_back(K(Kind::kLeaveScreen, Key::kEsc, "1 - ДА"));

  for (int i = 0; i < 75; i++) {
    // i counts from 0 but items from 1: i = 0 waits for "2. ", and i = 74 for the protocol's
    // heading.
    std::string next = i < 74 ? std::to_string(i + 2) + ". " : "FA     KA     Ra";
    // 7 leaves 1 when divided by 3, so '1' goes to the 25 items whose i is divisible by 3.
    uint32_t answer = (i * 7 % 3 == 0) ? '1' : '0';
    if (i % 10 == 3) v.push_back(C(Kind::kItemIgnored, 'x'));
    if (i == 5) {
      // Refused once: the item comes back and is answered again.
      v.push_back(C(Kind::kItemAnswer, answer, "ВЫ УВЕРЕНЫ ?"));
      v.push_back(K(Kind::kToggle, Key::kTab));
      v.push_back(K(Kind::kItemNext, Key::kEnter, "1 - ДА"));
    }
    v.push_back(C(Kind::kItemAnswer, answer, "ВЫ УВЕРЕНЫ ?"));
    if (i % 8 == 2) {
      v.push_back(K(Kind::kToggle, Key::kTab));
      v.push_back(K(Kind::kToggle, Key::kBacktab));
    }
    v.push_back(K(i < 74 ? Kind::kItemNext : Kind::kItemLast, Key::kEnter, next));
  }

  // The protocol screen: 29 lines, 21 on a page.
  for (int i = 0; i < 8; i++) v.push_back(K(Kind::kViewerLine, Key::kDown));
  // 29 - 21 = 8 moves reach the bottom, so the ninth can only beep.
  v.push_back(K(Kind::kViewerBeep, Key::kDown, "IV ("));
  for (int i = 0; i < 8; i++) v.push_back(K(Kind::kViewerLine, Key::kUp));
  v.push_back(K(Kind::kViewerBeep, Key::kUp, "FA     KA     Ra"));
  for (int i = 0; i < 3; i++) {
    v.push_back(K(Kind::kViewerPage, Key::kPgDn, "IV ("));
    v.push_back(K(Kind::kViewerPage, Key::kPgUp, "FA     KA     Ra"));
  }
  v.push_back(K(Kind::kViewerLine, Key::kDown));
  v.push_back(K(Kind::kViewerPage, Key::kPgUp));
  v.push_back(K(Kind::kLeaveScreen, Key::kEsc, "МОСКВА, 1999"));
  v.push_back(K(Kind::kExit, Key::kEsc));
  return v;
}

std::vector<Step> AdministrationWithUpsets() {
  std::vector<Step> v = Administration();
  // The first kLeaveScreen is the Esc that closes the instruction; the new steps go right after
  // it, with the first item showing.
  size_t i = 0;
  while (i < v.size() && v[i].kind != Kind::kLeaveScreen) i++;
  Step small{Kind::kLeaveScreen, false, Key::kEnter, 0, "80", kRows - 1};
  Step large{Kind::kLeaveScreen, false, Key::kEnter, 0, "1 - ДА", kRows + 3, kCols + 10};
  Step stop = C(Kind::kLeaveScreen, 0x1a, "1 - ДА");  // Ctrl+Z
  // resizeCols keeps its default kCols, which undoes the extra columns of large.
  Step same{Kind::kLeaveScreen, false, Key::kEnter, 0, "1 - ДА", kRows};
  v.insert(v.begin() + static_cast<long>(i) + 1, {small, large, stop, same});
  return v;
}
