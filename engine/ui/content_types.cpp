/*
 * Requests the type of each listed component purely for the effect of the call and drops the
 * results; a new component that content names by type alone needs its own line here.
 */
#include "engine/ui/content_types.h"

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

void KnowUiContentTypes() {
    TypeOf<RectTransform>();
    TypeOf<Canvas>();
    TypeOf<CanvasGroup>();
    TypeOf<CanvasScaler>();
    TypeOf<EventSystem>();
    TypeOf<GraphicRaycaster>();
    TypeOf<Image>();
    TypeOf<Text>();
    TypeOf<Button>();
}

}  // namespace engine
