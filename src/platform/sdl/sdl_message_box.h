/*
 * Reports an error on standard error, then in an SDL box.
 */
#pragma once
#include "platform/message_box.h"

namespace zmx {

class SdlMessageBox final : public IMessageBox {
 public:
  void ShowError(const std::string& caption, const std::string& text) override;
};

}  // namespace zmx
