#pragma once
#include <string>

namespace zmx {

class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  // A modal box with an error icon and an OK button.
  virtual void ShowError(const std::string& caption, const std::string& text) = 0;
};

}  // namespace zmx
