// Whole administrations through the real main loop, headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/program.h"
#include "console/cp866.h"
#include "console/keys.h"
#include "tests/harness.h"

namespace {

// Title Enter, the sample subject, instructions, odd items yes and even
// items no, then the protocol screen left with Esc.
void SampleAdministration(std::vector<KeyCode>& keys) {
  keys.push_back(key::kEnter);
  keys = keys + SampleForm();
  keys.push_back(key::kEnter);  // ПРАВИЛЬНО ? yes
  keys.push_back(key::kEsc);    // instructions
  for (int item = 1; item <= 75; item++) {
    keys.push_back(item % 2 ? '1' : '0');
    keys.push_back(key::kEnter);  // ВЫ УВЕРЕНЫ ? yes
  }
  keys.push_back(key::kEsc);  // protocol screen
}

TEST(Administration, SampleSubjectGivesTheSampleProtocol) {
  std::string sample = SampleProtocol();
  ASSERT_EQ(sample.size(), 1349u);

  TempDir dir;
  std::vector<KeyCode> keys;
  SampleAdministration(keys);
  SampleAdministration(keys);
  keys.push_back(key::kEsc);  // leave at the title
  ScriptPresenter p(keys);
  ASSERT_TRUE(RunScript(p, RunProgram));
  EXPECT_EQ(p.next, keys.size());
  EXPECT_EQ(p.beeps, 0);
  EXPECT_EQ(dir.Read("protokol.txt"), sample + sample) << "two administrations, one behind the other";

  // The protocol screen of the second administration shows its own protocol
  // from the first line: find the wait right before its Esc.
  size_t protocolWait = keys.size() - 2;
  const Screen& s = p.waits[protocolWait].screen;
  EXPECT_EQ(Text(s, 2, 4, 46), "Заключение по методике диагностики показателей"_cp) << RowUtf8(s, 2);
  EXPECT_EQ(Text(s, 4, 4, 26), "Испытуемый: Пробная Запись"_cp);
  EXPECT_EQ(Text(s, 22, 4, 56), std::string(42, ' ') + "75+0" + std::string(10, ' ')) << RowUtf8(s, 22);
  EXPECT_EQ(Text(s, 24, 4, 34), "Для продолжения работы нажмите ESC"_cp);
}

}  // namespace
