#pragma once

namespace quorvane::console {

class CCommunWnd;

// Puts the lists of agents, network objects and services into the main frame's menus.
void OfferObjectLists(CCommunWnd& frame);

}  // namespace quorvane::console
