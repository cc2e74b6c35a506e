// Stands in for the save and load tasks' alert dialog while it is installed: records each
// message and answers as a player who confirms at once, with both of the dialog's calls.
#pragma once

#include <string>
#include <vector>

namespace rinto::test {

class ConfirmingAlert {
public:
    ConfirmingAlert();
    ~ConfirmingAlert();
    ConfirmingAlert(const ConfirmingAlert&) = delete;
    ConfirmingAlert& operator=(const ConfirmingAlert&) = delete;

    // The messages of the alerts shown so far.
    const std::vector<std::string>& Messages() const;
};

}  // namespace rinto::test
