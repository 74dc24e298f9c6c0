# The documents against the program: wyr-pack's flags in --help, the manual page and the guide; the
# message table against resources/messages.tsv; the documents' relative links.
# SPDX-License-Identifier: Apache-2.0
wyr_integration_test(docs_agree docs_agree.sh LABELS linux)
# The trace's topics, as one run meets them, against the order docs/trace.md gives.
wyr_integration_test(trace_order trace_order.sh LABELS linux)
