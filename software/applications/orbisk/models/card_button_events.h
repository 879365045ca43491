#pragma once

// The mouse events that meet a card's buttons, shared by the card delegates
// that carry buttons.

#include "orbisk/models/card_painting.h"

#include <functional>
#include <optional>

class QEvent;

// Empty when the event is no mouse press, double click, release or move
// over one of the card's buttons, or is no left-button event: the delegate
// handles it as its own. A move over a button and any press on a disabled
// one are taken (true) without action; a left press or release over an
// enabled button answers what the action answers.
std::optional<bool> dispatchCardButtonEvent(QEvent *event, const CardStyle &card,
                                            const std::function<bool(qint32 id, bool released)> &action);
