#pragma once
// Controls driven by pointer events: buttons, toggles and sliders.
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UIEvent.h"

namespace kx {

// A control that can be switched off and knows whether a pointer is on it or pressing it.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  std::string_view TypeName() const override { return "Selectable"; }

  bool interactable = true;
  Handle<Graphic> targetGraphic;

  // Interactable, enabled and not switched off by a canvas group above.
  bool IsInteractable() const;
  bool IsPointerInside() const { return pointerInside_; }
  bool IsPointerDown() const { return pointerDown_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnDisable() override;

 private:
  bool pointerInside_ = false;
  bool pointerDown_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  std::string_view TypeName() const override { return "Button"; }
  UIEvent<> onClick;
  void OnPointerClick(PointerEventData& e) override;
};

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  std::string_view TypeName() const override { return "Toggle"; }

  Handle<Graphic> graphic;  // shown while on
  UIEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Notifies onValueChanged when the state changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick(PointerEventData& e) override;
  void Awake() override { ApplyGraphic(); }
  void OnValidate() override { ApplyGraphic(); }

 private:
  void ApplyGraphic();
  bool isOn_ = true;
};

class Slider : public Selectable, public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  std::string_view TypeName() const override { return "Slider"; }

  // Their anchors follow the value: the fill stretches from the start, the handle sits at the value.
  Handle<RectTransform> fillRect;
  Handle<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  UIEvent<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool w);

  float value() const { return value_; }
  // Clamped to the range (and rounded with whole numbers); notifies once when the value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void Awake() override { UpdateVisuals(); }
  void OnValidate() override;

  // Moves the fill and handle to the value.
  void UpdateVisuals();

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void UpdateFromPointer(const PointerEventData& e);

  float min_ = 0.0f;
  float max_ = 1.0f;
  bool whole_ = false;
  float value_ = 0.0f;
};

}  // namespace kx
