// Ini files come from the game's author: any bytes must parse, and a written key reads back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::IniFile ini(text);
  ini.readString("QLM_RT", "GameTitle", "Untitled");
  ini.readBool("QLM_RT", "FullPackageFlag", false);
  ini.readInteger("qlm_rt", "fullpackageflag", 0);
  ini.writeString("QLM_RT", "FullPackageFlag", "0x10");
  const platform::IniFile again(ini.text());
  if (again.readString("qlm_rt", "FULLPACKAGEFLAG", "") != "0x10" ||
      !again.readBool("QLM_RT", "FullPackageFlag", false))
    std::abort();
  return 0;
}
