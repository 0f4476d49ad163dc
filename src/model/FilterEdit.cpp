/*
 * Both constructors lock g_csSend first, because m_lock is declared before m_pFilter.
 */
#include "model/FilterEdit.h"

#include "model/KTVEQ.h"

FilterEdit::FilterEdit(CKTVEQ& eq, int index) : m_lock(g_csSend), m_pFilter(eq.GetAt(index)) {}

FilterEdit::FilterEdit(CFilter* filter) : m_lock(g_csSend), m_pFilter(filter) {}
