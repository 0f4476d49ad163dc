#pragma once
// Changes one filter (a band or a crossover) of a channel under the model
// lock. The send scheduler reads a filter's value and dirty flag on the
// transfer thread, so every editor -- graph, pages, strips, dialogs -- takes
// a FilterEdit instead of calling a CFilter's setters through a bare pointer:
//
//     if (FilterEdit band = out->EditFilter(i))
//         band->SetGainCode(code);
//
// The lock is held from construction until the guard ends; hold it only for
// the edit (never across a wait, a dialog or I/O).
#include <mutex>

#include "model/Filter.h"
#include "model/SendDataQueue.h"

class CKTVEQ;

class FilterEdit {
public:
    // Filter `index` of the list (bands, then high-pass, then low-pass); an
    // index outside the list gives an empty edit.
    FilterEdit(CKTVEQ& eq, int index);
    // A filter already at hand; nullptr gives an empty edit.
    explicit FilterEdit(CFilter* filter);
    FilterEdit(FilterEdit&&) = default;
    FilterEdit& operator=(FilterEdit&&) = default;

    explicit operator bool() const { return m_pFilter != nullptr; }
    CFilter* operator->() const { return m_pFilter; }
    CFilter& operator*() const { return *m_pFilter; }
    CFilter* Get() const { return m_pFilter; }

private:
    std::unique_lock<platform::GuardedRecursiveMutex> m_lock;
    CFilter* m_pFilter = nullptr;
};
