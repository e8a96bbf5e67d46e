# The harness's scripted player and vehicle driver, which both builds' harness
# libraries (Linux and Windows) compile.
set(orrin_scripted_sources
  ${CMAKE_CURRENT_LIST_DIR}/scripted_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripted_coaster.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripted_bosses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripted_training.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripted_vehicle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripted_vehicle_cockpit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripted_vehicle_bikes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripted_vehicle_machines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripted_vehicle_medium.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripted_vehicle_serrakar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripted_vehicle_arch.cpp)
