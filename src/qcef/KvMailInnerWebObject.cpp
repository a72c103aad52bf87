/*
 * Relays calls made on the page object to whoever is connected: each slot emits its matching
 * signal at once, the count unchecked and unchanged.
 */
#include "qcef/KvMailInnerWebObject.h"

KvMailInnerWebObject::KvMailInnerWebObject(QObject* parent) : QObject(parent) {}

KvMailInnerWebObject::~KvMailInnerWebObject() = default;

void KvMailInnerWebObject::slot_mailShare(int nMaxCount) { emit signal_mailShare(nMaxCount); }

void KvMailInnerWebObject::slot_scheduleSelect(int nMaxCount) { emit signal_scheduleSelect(nMaxCount); }

void KvMailInnerWebObject::slot_onLineDocShare(int nMaxCount) { emit signal_onLineDocShare(nMaxCount); }
