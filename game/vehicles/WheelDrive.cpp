/*
 * Drives the car's wheels from the shared input while a player is in it. The wheels are gathered
 * once, by whichever of Start, Brake or DeactivateBrake runs first, and the later steps work on
 * that list. Update writes the brake only on wheels with a negative local z, so the others keep
 * what Brake or DeactivateBrake last gave them.
 */
#include "game/vehicles/WheelDrive.h"

#include "engine/core/Log.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/InputController.h"
#include "game/vehicles/Vehicle.h"

namespace Korvex {

void WheelDrive::FindWheels() {
  if (wheelsFound_) return;
  // Set before the search, so a car without wheels logs its error once and not on every call.
  // Wheels enabled later are not picked up.
  wheelsFound_ = true;
  m_Wheels.clear();
  for (kx::WheelCollider* w : gameObject()->GetComponentsInChildren<kx::WheelCollider>())
    if (w->enabled()) m_Wheels.push_back(w);
  if (m_Wheels.empty())
    kx::Log::Error("WheelDrive: '" + gameObject()->Name() + "' has no WheelCollider under it.");
}

void WheelDrive::Start() {
  FindWheels();
  if (kx::GameObject* shape = wheelShape.Get()) {
    for (kx::WheelCollider* w : m_Wheels) {
      kx::Instantiate(shape, w->transform(), false);
      PlaceVisibleWheel(w);
    }
  }
  vehicleScirpt = GetComponent<Vehicle>();
}

void WheelDrive::PlaceVisibleWheel(kx::WheelCollider* wheel) {
  kx::Transform* t = wheel->transform();
  // The visible wheel is taken to be the collider's first child, which is where Start puts the
  // copy.
  if (t->ChildCount() == 0) return;
  kx::Vec3 p;
  kx::Quat q;
  wheel->GetWorldPose(p, q);
  kx::Transform* shown = t->GetChild(0);
  shown->SetPosition(p);
  shown->SetRotation(q);
}

void WheelDrive::Update() {
  Vehicle* vehicle = vehicleScirpt.Get();
  if (!vehicle || !vehicle->IsPlayerIn()) {
    // A parked car settles on its springs and can be pushed: its wheels are still drawn where
    // they are.
    if (wheelShape)
      for (kx::WheelCollider* w : m_Wheels) PlaceVisibleWheel(w);
    return;
  }
  // front() below needs at least one wheel.
  if (m_Wheels.empty()) return;
  m_Wheels.front()->ConfigureVehicleSubsteps(criticalSpeed, stepsBelow, stepsAbove);
  // With maxAngle 30, an input of 0.5 steers 15 degrees.
  angle = maxAngle * InputController::HorizontalMovement;
  torque = maxTorque * InputController::VerticalMovement;
  handBrake = InputController::IsBrakePressed ? brakeTorque : 0.0f;
  for (kx::WheelCollider* w : m_Wheels) {
    // Local z decides a wheel's part: above 0 it steers, below 0 it takes the hand brake, and at
    // exactly 0 it does neither but counts as a front wheel for the motor. AllWheelDrive passes
    // both motor tests, so every wheel is driven.
    float z = w->transform()->LocalPosition().z;
    if (z > 0.0f) w->steerAngle = angle;
    if (z < 0.0f) w->brakeTorque = handBrake;
    if (z < 0.0f && driveType != DriveType::FrontWheelDrive) w->motorTorque = torque;
    if (z >= 0.0f && driveType != DriveType::RearWheelDrive) w->motorTorque = torque;
    if (wheelShape) PlaceVisibleWheel(w);
  }
}

void WheelDrive::Brake() {
  FindWheels();
  for (kx::WheelCollider* w : m_Wheels) w->brakeTorque = brakeTorque;
}

void WheelDrive::DeactivateBrake() {
  FindWheels();
  for (kx::WheelCollider* w : m_Wheels) w->brakeTorque = 0.0f;
}

}  // namespace Korvex
