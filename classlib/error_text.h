// The text of the calling thread's error as the class library's boxes show it to a user.
#pragma once

#include <string>
#include <string_view>

namespace classlib {

// The runtime's text of the calling thread's error number, followed by what the driver found
// when that was a folder in the place of the file ("Access Denied: a folder stands in the place
// of the file"), which the number alone does not tell, and then `path` when given (for a box
// that names the file nowhere else).
std::string errorTextToShow(std::string_view path = {});

}  // namespace classlib
