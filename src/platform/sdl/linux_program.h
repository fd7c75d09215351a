#pragma once
#include <string>

#include "platform/program.h"

namespace zmx {

class LinuxProgram final : public IProgram {
 public:
  LinuxProgram();
  std::string FileVersion() override;
  bool StartSelf() override;

 private:
  std::string selfPath_;  // the running executable, resolved at start
};

}  // namespace zmx
