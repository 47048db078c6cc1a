// The programs as installed: by cmake --install and from the .deb.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness.h"

// Both programs and their man pages land under the prefix and run from there.
TEST(Install, IntoTemporaryPrefix) {
  TempDir dir;
  std::string cmd = std::string("\"") + AI_CMAKE_COMMAND + "\" --install \"" + AI_BUILD_DIR +
                    "\" --prefix \"" + dir.path + "/usr\" >install.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << dir.Read("install.txt");
  for (const char* f :
       {"usr/bin/aggression-inventory", "usr/bin/aggression-inventory-export",
        "usr/share/man/man1/aggression-inventory.1.gz", "usr/share/man/man1/aggression-inventory-export.1.gz",
        "usr/share/man/ru/man1/aggression-inventory.1.gz", "usr/share/man/ru/man1/aggression-inventory-export.1.gz",
        "usr/share/locale/ru/LC_MESSAGES/aggression-inventory.mo"})
    EXPECT_TRUE(dir.Exists(f)) << f;

  // man -L ru finds the Russian pages beside the English ones.
  if (std::system("command -v man >/dev/null") == 0) {
    for (const char* page : {"aggression-inventory", "aggression-inventory-export"}) {
      std::string man = "MANPATH=" + dir.path + "/usr/share/man LC_ALL=C.UTF-8 MANWIDTH=80 man -L ru " + page +
                        " >page.txt 2>&1";
      EXPECT_EQ(std::system(man.c_str()), 0) << dir.Read("page.txt");
      EXPECT_NE(dir.Read("page.txt").find("ОПИСАНИЕ"), std::string::npos) << page << ":\n" << dir.Read("page.txt");
    }
  }

  // The installed exporter finds its catalogue from its own folder.
  if (!InRussian().empty()) {
    EXPECT_NE(std::system((InRussian() + "usr/bin/aggression-inventory-export --rows 2>said.txt").c_str()), 0);
    EXPECT_NE(dir.Read("said.txt").find("неизвестный параметр «--rows»"), std::string::npos) << dir.Read("said.txt");
  }

  WriteFile("protokol.txt", SampleProtocol());
  EXPECT_EQ(std::system("usr/bin/aggression-inventory-export protokol.txt >out.csv"), 0);
  std::vector<std::string> records = Split(dir.Read("out.csv"), "\r\n");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].substr(0, 44), "protokol.txt,1,1,Пробная Запись");

  // Without a terminal the program refuses to start.
  int status = std::system("usr/bin/aggression-inventory </dev/null >screen.txt 2>&1");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
}

// man reads the pages as UTF-8 and renders them without troff warnings,
// Cyrillic words included.
TEST(Install, ManPagesRender) {
  if (std::system("command -v man >/dev/null") != 0) GTEST_SKIP() << "no man";
  TempDir dir;
  struct {
    const char* page;
    std::vector<std::string> words;
  } cases[] = {{"aggression-inventory.1", {"protokol.txt"}},
               {"aggression-inventory-export.1", {"Мужской", "Женский"}},
               {"ru/man1/aggression-inventory.1", {"ОПИСАНИЕ", "protokol.txt"}},
               {"ru/man1/aggression-inventory-export.1", {"ОПИСАНИЕ", "сырые баллы"}}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.page);
    std::string cmd = std::string("LC_ALL=C.UTF-8 MANWIDTH=80 man -l " AI_SOURCE_DIR "/man/") + c.page +
                      " >page.txt 2>err.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << dir.Read("err.txt");
    EXPECT_EQ(dir.Read("err.txt"), "");
    std::string page = dir.Read("page.txt");
    for (const std::string& w : c.words) EXPECT_NE(page.find(w), std::string::npos) << w << " in\n" << page;
  }
}

// The .deb names its package, maintainer and libraries, each library with
// its least version (without versions it installs where glibc is too old for
// the programs to start), recommends the extra terminal descriptions, and
// holds both programs, which run from where it unpacks.
namespace {

// Builds the .deb of this build into dir/pkg, under the builder's umask
// given, and gives its path.
void BuildDeb(TempDir& dir, std::string* deb, const char* umask = "0022") {
  std::string cmd = std::string("umask ") + umask + " && \"" + AI_CPACK_COMMAND + "\" -G DEB --config \"" +
                    AI_BUILD_DIR + "/CPackConfig.cmake\" -B \"" + dir.path + "/pkg\" >cpack.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << dir.Read("cpack.txt");
  for (const auto& e : std::filesystem::directory_iterator(dir.path + "/pkg"))
    if (e.path().extension() == ".deb") *deb = e.path();
  ASSERT_NE(*deb, "") << dir.Read("cpack.txt");
}

}  // namespace

TEST(Install, DebianPackage) {
  if (std::system("command -v dpkg-deb >/dev/null") != 0) GTEST_SKIP() << "no dpkg-deb";
  TempDir dir;
  std::string deb;
  ASSERT_NO_FATAL_FAILURE(BuildDeb(dir, &deb));

  ASSERT_EQ(std::system(("dpkg-deb -f " + deb + " Package Maintainer Recommends >control.txt").c_str()), 0);
  std::string control = dir.Read("control.txt");
  EXPECT_NE(control.find("Package: aggression-inventory\n"), std::string::npos) << control;
  EXPECT_NE(control.find("Maintainer: aggression-inventory <" AI_CONTACT_EMAIL ">"), std::string::npos)
      << control;
  EXPECT_NE(control.find("Recommends: ncurses-term, kitty-terminfo, foot-terminfo\n"), std::string::npos)
      << control;
  ASSERT_EQ(std::system(("dpkg-deb -f " + deb + " Depends >depends.txt").c_str()), 0);
  std::string depends = dir.Read("depends.txt");
  for (const char* lib : {"libc6 (>= 2.", "libncursesw6 (>= ", "libstdc++6 (>= "})
    EXPECT_NE(depends.find(lib), std::string::npos) << lib << " in " << depends;
  // The sanitizer build also needs libasan8, whose shlibs give no version;
  // no such package is shipped.
  for (const std::string& d : Split(depends.substr(0, depends.find('\n')), ", "))
    if (d.rfind("libasan", 0) != 0) {
      EXPECT_NE(d.find(" (>= "), std::string::npos) << d << " has no version";
    }

  ASSERT_EQ(std::system(("dpkg-deb -x " + deb + " root").c_str()), 0);
  EXPECT_TRUE(dir.Exists("root/usr/bin/aggression-inventory"));
  EXPECT_TRUE(dir.Exists("root/usr/share/man/man1/aggression-inventory-export.1.gz"));
  EXPECT_TRUE(dir.Exists("root/usr/share/man/ru/man1/aggression-inventory-export.1.gz"));
  EXPECT_TRUE(dir.Exists("root/usr/share/locale/ru/LC_MESSAGES/aggression-inventory.mo"));
  WriteFile("protokol.txt", SampleProtocol());
  EXPECT_EQ(std::system("root/usr/bin/aggression-inventory-export protokol.txt >out.csv"), 0);
  EXPECT_EQ(Split(dir.Read("out.csv"), "\r\n").size(), 3u);
}

// The modes in the package are its own, not the builder's umask: folders
// 0755, programs 0755, other files 0644, under 0022 (Debian 12's default
// for a new user) and 0002 (Debian 13's), which made group-writable
// folders.
TEST(Install, DebianPackageModesIgnoreUmask) {
  if (std::system("command -v dpkg-deb >/dev/null") != 0) GTEST_SKIP() << "no dpkg-deb";
  for (const char* umask : {"0002", "0022"}) {
    SCOPED_TRACE(std::string("umask ") + umask);
    TempDir dir;
    std::string deb;
    ASSERT_NO_FATAL_FAILURE(BuildDeb(dir, &deb, umask));
    ASSERT_EQ(std::system(("{ dpkg-deb -c " + deb + " && dpkg-deb --ctrl-tarfile " + deb +
                           " | tar -tvf -; } >list.txt")
                              .c_str()),
              0);
    std::vector<std::string> lines = Split(dir.Read("list.txt"), "\n");
    ASSERT_GT(lines.size(), 10u);
    for (const std::string& line : lines) {
      if (line.empty()) continue;
      std::string mode = line.substr(0, line.find(' '));
      std::string name = line.substr(line.rfind(' ') + 1);
      const char* want = mode[0] == 'd'                  ? "drwxr-xr-x"
                         : name.rfind("./usr/bin/", 0) == 0 ? "-rwxr-xr-x"
                                                            : "-rw-r--r--";
      EXPECT_EQ(mode, want) << name;
    }
  }
}

// The package as a distribution checks it: lintian finds no error and no
// warning (a changelog and a copyright file, compressed man pages, a
// description in lines of 80 columns, hardened and stripped programs, the
// folders' modes), built under the umask that once gave 0775 folders. Not
// for a sanitizer build, which is neither hardened nor meant to be shipped.
TEST(Install, DebianPackagePassesLintian) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitizer build";
#endif
  if (std::system("command -v lintian >/dev/null") != 0) GTEST_SKIP() << "no lintian";
  TempDir dir;
  std::string deb;
  ASSERT_NO_FATAL_FAILURE(BuildDeb(dir, &deb, "0002"));
  int status = std::system(("lintian --fail-on error,warning --info " + deb + " >lintian.txt 2>&1").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.Read("lintian.txt");
}
