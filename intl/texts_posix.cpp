// GNU gettext, the catalogue installed under share/locale, found from the
// program's own folder; a build not installed finds the one it made in
// locale/ beside the program.
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <string>

#include "intl/texts.h"

void StartTexts() {
  // Only the messages' language and the character set (for the system's own
  // messages, strerror's): numbers keep C's decimal point.
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  std::string dir = AI_LOCALEDIR;
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string folder(exe, n);
    folder.erase(folder.rfind('/') + 1);
    for (const char* under : {"locale", AI_LOCALEDIR_FROM_BIN}) {
      struct stat st;
      if (stat((folder + under).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        dir = folder + under;
        break;
      }
    }
  }
  bindtextdomain(kTextDomain, dir.c_str());
  bind_textdomain_codeset(kTextDomain, "UTF-8");
}

const char* Text(const char* msgid) { return dgettext(kTextDomain, msgid); }

// A catalogue taken translates its header, the empty msgid.
bool TextsInRussian() {
  const char* header = dgettext(kTextDomain, "");
  return *header && std::strstr(header, "Language: ru") != nullptr;
}

const char* PluralText(const char* one, const char* many, unsigned long n) {
  return dngettext(kTextDomain, one, many, n);
}
