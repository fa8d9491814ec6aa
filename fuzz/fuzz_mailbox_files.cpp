// The mailbox layout files as the Destination section reads them: any bytes
// as the users' file, its layout names, the printer's current layout and
// the layouts read back, every name and number within its bounds.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_workspace.h"
#include "services/mailbox_files.h"

namespace {

void CheckLayout(const MailboxLayout& layout) {
  if (layout.trays > MAX_MAILBOX_TRAYS || layout.destinationBin > layout.trays || layout.useStandardTrayWhenFull > 1 ||
      layout.destinationMode < -3 || layout.destinationMode > layout.trays || layout.users.size() > MAX_MAILBOX_USERS ||
      layout.destinationUser.size() > MAILBOX_DESTINATION_USER_LIMIT) {
    __builtin_trap();
  }
  for (const MailboxUser& user : layout.users) {
    if (user.tray < 1 || user.tray > MAX_MAILBOX_TRAYS || CheckedMailboxName(user.name, MAILBOX_USER_NAME_LIMIT) != user.name) {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::u16string file = (FuzzWorkspace() / "cvmbox91.ini").u16string();
  {
    std::ofstream out(std::string(file.begin(), file.end()), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const MailboxFiles files{file, file};
  for (const bool administrators : {false, true}) {
    for (const std::u16string& name : LayoutNames(files, administrators)) {
      if (CheckedMailboxName(name, MAILBOX_LAYOUT_NAME_LIMIT) != name) __builtin_trap();
      CheckLayout(ReadLayout(files, u"Office", {administrators ? LayoutOwner::Administrators : LayoutOwner::User, name}));
    }
  }
  if (const std::optional<LayoutName> current = CurrentLayout(files, u"Office")) {
    CheckLayout(ReadLayout(files, u"Office", *current));
  }
  CheckLayout(ReadLayout(files, u"Office", {}));
  return 0;
}
