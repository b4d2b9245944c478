// Allocation points of the stand-in, which tests can make fail one at a time.
#pragma once

// Counts one allocation point; true when it is the one a test asked to fail.
// The caller then fails as it does when memory runs out.
bool PlatformAllocationFails();

// The same for points inside constructors: throws std::bad_alloc, as the
// allocation itself would, so that the constructor's caller turns it into an
// error result.
void PlatformAllocationPoint();
