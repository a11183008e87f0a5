// A stand-in for the management agent's interface library, built as a shared
// library for the loader tests. It serves ROM variables from memory through
// the three request entry points and answers only for the ROM node of the
// tree it is asked about. The vardexTestAgent* functions let a test set and
// inspect its state through the same loaded copy.

#include <cstring>
#include <map>
#include <string>

#include <unistd.h>

namespace {

const int HANDLE = 7;
const int REQUEST_SIZE = 520;
const int NAME_SIZE = 256;
const int SIZE_OFFSET = 260;
const int DATA_OFFSET = 264;
const int DATA_SIZE = 256;

std::map<std::string, std::string> s_variables;
bool s_reportsSize = false;
int s_opens = 0;
int s_closes = 0;
int s_requests = 0;
int s_lastLength = -1;
std::string s_lastPath;

bool endsWith(const std::string &text, const std::string &tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

extern "C" {

int nvOpenRequest(const char *path, int mode) {
    s_lastPath = path != nullptr ? path : "";
    if (mode != 2 || !endsWith(s_lastPath, "/dev/tsyhealth/crom") || ::access(path, F_OK) != 0)
        return -1;
    ++s_opens;
    return HANDLE;
}

int nvCloseRequest(int handle) {
    ++s_closes;
    return handle == HANDLE ? 0 : -1;
}

int nvIoctlRequest(int handle, int code, void *buffer, int length) {
    ++s_requests;
    s_lastLength = length;
    if (handle != HANDLE || buffer == nullptr || length != REQUEST_SIZE)
        return 1;
    unsigned char *bytes = static_cast<unsigned char *>(buffer);
    const std::string name(reinterpret_cast<const char *>(bytes),
                           strnlen(reinterpret_cast<const char *>(bytes), NAME_SIZE));
    int size = 0;
    std::memcpy(&size, bytes + SIZE_OFFSET, sizeof(size));
    if (size < 0 || size > DATA_SIZE)
        return 3;
    if (code == 1) {
        std::map<std::string, std::string>::const_iterator found = s_variables.find(name);
        if (found == s_variables.end())
            return 2;
        const int count = size < int(found->second.size()) ? size : int(found->second.size());
        std::memcpy(bytes + DATA_OFFSET, found->second.data(), size_t(count));
        if (s_reportsSize) {
            const int real = int(found->second.size());
            std::memcpy(bytes + SIZE_OFFSET, &real, sizeof(real));
        }
        return 0;
    }
    if (code == 2) {
        s_variables[name] =
            std::string(reinterpret_cast<const char *>(bytes + DATA_OFFSET), size_t(size));
        return 0;
    }
    return 4;
}

// --- test controls ------------------------------------------------------------

void vardexTestAgentSetVariable(const char *name, const unsigned char *data, int size) {
    s_variables[name] = std::string(reinterpret_cast<const char *>(data), size_t(size));
}

// The stored length of the variable (-1 when absent); copies at most capacity bytes.
int vardexTestAgentGetVariable(const char *name, unsigned char *data, int capacity) {
    std::map<std::string, std::string>::const_iterator found = s_variables.find(name);
    if (found == s_variables.end())
        return -1;
    const int count = capacity < int(found->second.size()) ? capacity : int(found->second.size());
    std::memcpy(data, found->second.data(), size_t(count));
    return int(found->second.size());
}

// With reporting on, a read puts the variable's real size into the size field.
void vardexTestAgentReportSize(int on) { s_reportsSize = on != 0; }

// 0 successful opens, 1 closes, 2 requests, 3 the length argument of the last request.
int vardexTestAgentCounter(int which) {
    switch (which) {
    case 0:
        return s_opens;
    case 1:
        return s_closes;
    case 2:
        return s_requests;
    case 3:
        return s_lastLength;
    default:
        return -1;
    }
}

} // extern "C"
