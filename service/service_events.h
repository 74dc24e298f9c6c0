// The service's failures as events of the system's log, each with its message and exit status.
// SPDX-License-Identifier: Apache-2.0
#pragma once

// One event of the service: the text of message 'messageId' formatted with the service's name,
// 'exitStatus' and 'detail' (which the message may leave out).
void reportServiceFailure(int messageId, int exitStatus, const char* detail);
