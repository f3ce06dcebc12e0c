/*
 * Defines the reflection data for the cell type declared in its header.
 */
#include "shell/challenge/challenge_list_item.h"

REFLECT_DEFINE(ChallengeListItem)
