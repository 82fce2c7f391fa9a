// Macintosh result codes, as the file layer and the resource manager
// report them.
#pragma once

#include <cerrno>
#include <cstdint>

namespace tolvar {

enum MacError : int16_t {
    noErr = 0,
    dirFulErr = -33,
    dskFulErr = -34,     // writing to the file failed
    nsvErr = -35,
    ioErr = -36,         // reading or positioning failed; map header copy differs
    bdNamErr = -37,      // cannot open or create; not a resource file; short map; no refnum free
    fnfErr = -43,
    wPrErr = -44,        // creating the file is not permitted
    vLckdErr = -46,
    fBsyErr = -47,
    dupFNErr = -48,      // the file exists already
    opWrErr = -49,
    memFullErr = -108,
    resNotFound = -192,  // no such resource, or the handle is no resource of an open file
    resFNotFound = -193, // no open resource file has that reference number
    addResFailed = -194,
    rmvResFailed = -196,
    mapReadErr = -199,   // the map's structure is damaged
};

// The code of a file that could not be made or opened for writing, by the
// run-time error number (errno) the file layer left.
inline MacError create_failure_code(int error) {
    if (error == EEXIST) return dupFNErr;
    if (error == EACCES || error == EROFS || error == EPERM) return wPrErr;
    return bdNamErr;
}

}  // namespace tolvar
