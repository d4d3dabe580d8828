// The text of the calling thread's error as the class library's boxes show it to a user.
#pragma once

#include <string>

namespace classlib {

// The runtime's text of the calling thread's error number, followed by what the driver found
// when that was a folder in the place of the file ("Access Denied: a folder stands in the place
// of the file"), which the number alone does not tell.
std::string errorTextToShow();

}  // namespace classlib
