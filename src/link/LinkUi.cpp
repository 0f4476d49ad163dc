/*
 * An atomic pointer holds the installed LinkUi; null installs the silent default instead.
 */
#include "link/LinkUi.h"

#include <atomic>

namespace devlink {
namespace {
LinkUi g_silentUi;
std::atomic<LinkUi*> g_ui{&g_silentUi};
} // namespace

LinkUi& Ui() { return *g_ui.load(); }

void SetUi(LinkUi* ui) { g_ui.store(ui ? ui : &g_silentUi); }

} // namespace devlink
