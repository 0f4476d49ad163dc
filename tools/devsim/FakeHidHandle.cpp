/*
 * Forwards each HidDevice call to the shared FakeHidUnit; destroying the handle closes the unit so
 * a later open can succeed.
 */
#include "FakeHidHandle.h"

namespace devsim {

FakeHidHandle::FakeHidHandle(std::shared_ptr<FakeHidUnit> unit) : m_unit(std::move(unit)) {}

FakeHidHandle::~FakeHidHandle()
{
    m_unit->Close();
}

int FakeHidHandle::Write(const uint8_t* report, size_t length)
{
    return m_unit->Write(report, length);
}

int FakeHidHandle::Read(uint8_t* buf, size_t length, int timeoutMs)
{
    return m_unit->Read(buf, length, timeoutMs);
}

void FakeHidHandle::Purge()
{
    m_unit->Purge();
}

} // namespace devsim
