/*
 * Holds the fixed table of built-in systems and registers them from it. A row pairs a name and a
 * category with a pointer to an instantiation of Make, so the table itself constructs no system
 * and can be read at no cost through BuiltInSystemTable. RegisterBuiltInSystems walks the rows
 * from top to bottom, builds each system and passes it on to the catalogue, so the order of the
 * rows is the order of registration.
 */
#include "ui/BuiltInSystems.h"

#include "core/SysList.h"
#include "core/System.h"
#include "pde/BrusPDE.h"
#include "pde/CIMA.h"
#include "pde/Fitz.h"
#include "pde/Huerta.h"
#include "pde/Nekorkin.h"
#include "pde/ThermalC.h"
#include "systems/Brus.h"
#include "systems/Cathala.h"
#include "systems/Chirikov.h"
#include "systems/Chua.h"
#include "systems/Duffing.h"
#include "systems/Duffing1.h"
#include "systems/Duffing2.h"
#include "systems/Duffing3.h"
#include "systems/Duffing4.h"
#include "systems/Goodwin.h"
#include "systems/HamTorus.h"
#include "systems/Henon.h"
#include "systems/Henon2.h"
#include "systems/HenonHl.h"
#include "systems/Julia.h"
#include "systems/Julia3D.h"
#include "systems/Julia3dInv.h"
#include "systems/JuliaInv.h"
#include "systems/KV.h"
#include "systems/Kepler.h"
#include "systems/Kepler1.h"
#include "systems/Lorenz.h"
#include "systems/Mandel.h"
#include "systems/Mandel3D.h"
#include "systems/Meiss.h"
#include "systems/Mira1.h"
#include "systems/Mira1_fr.h"
#include "systems/Mira2.h"
#include "systems/Mira3.h"
#include "systems/MiraGum.h"
#include "systems/MiraJulia.h"
#include "systems/ModelHH.h"
#include "systems/Newton.h"
#include "systems/Nonmonot.h"
#include "systems/Pend1.h"
#include "systems/Pend2.h"
#include "systems/Pend3.h"
#include "systems/Pendulum.h"
#include "systems/Quadr.h"
#include "systems/Rayleigh.h"
#include "systems/RigidSys.h"
#include "systems/Roessler.h"
#include "systems/Volterra.h"
#include "systems/Zaslav.h"

#include <array>

namespace tv {

namespace {

// The factory of a table row: `Make<TCathalaSystem>`.
template <class T> std::unique_ptr<TSystem> Make() {
    // Each call makes a new object, owned by the caller. T must be constructible without arguments
    // and derive from TSystem, or the row that names it does not compile. As a plain function
    // without state it fits the Create pointer of a row.
    return std::make_unique<T>();
}

// To add a system, include its header above and put Make<TItsClass> into its row.
const std::array<TBuiltInSystem, 53> Table{{
    {"Cathala", "Map", Make<TCathalaSystem>},
    {"Chirikov", "Map", Make<TChirikovSystem>},
    {"Henon1", "Map", Make<THenonSystem>},
    {"Henon2", "Map", Make<THenon2System>},
    {"Julia inverse", "Map", Make<TJuliaInvSystem>},
    {"Julia 3D inverse", "Map", Make<TJulia3dInvSystem>},
    {"Meiss-Gomez", "Map", Make<TMeissGomezSystem>},
    {"Mira1", "Map", Make<TMira1System>},
    {"Mira2", "Map", Make<TMira2System>},
    {"Mira3", "Map", Make<TMira3System>},
    {"Mira & Gumowski", "Map", Make<TMiraGumowskiSystem>},
    {"Nonmonoton", "Map", Make<TNonmonotTwistMapSystem>},
    {"Zaslavsky", "Map", Make<TZaslavskySystem>},
    {"Julia", "Fractal", Make<TJuliaSystem>},
    {"Julia 3D", "Fractal", Make<TJulia3DSystem>},
    {"Julia2", "Fractal", Make<TJulia2System>},
    {"Julia3", "Fractal", Make<TJulia_XSystem>},
    {"Julia4", "Fractal", Make<TJulia4System>},
    {"Mandelbrot", "Fractal", Make<TMandelbrotSystem>},
    {"Mandelbrot 3D", "Fractal", Make<TMandelbrot3DSystem>},
    {"Mira1 fractal", "Fractal", Make<TMira1_frSystem>},
    {"Mira3 fractal", "Fractal", Make<TMiraJuliaSystem>},
    {"Newton", "Fractal", Make<TNewtonSystem>},
    {"Brusselator", "ODE", Make<TBrSystem>},
    {"Chua", "ODE", Make<TChuaSystem>},
    {"Duffing", "ODE", Make<TDuffingSystem>},
    {"DuffingParam", "ODE", Make<TDuffing4System>},
    {"DuffingPolyHarm", "ODE", Make<TDuffing3System>},
    {"DuffingType", "ODE", Make<TDuffing2System>},
    {"DuffingVanDerPole", "ODE", Make<TDuffing1System>},
    {"Goodwin", "ODE", Make<TGoodwinSystem>},
    {"Hamilton Torus", "ODE", Make<THamiltonTorusSystem>},
    {"Henon-Heiles", "ODE", Make<THenonHeilesSystem>},
    {"Kepler", "ODE", Make<TKeplerSystem>},
    {"Kepler1", "ODE", Make<TKepler1System>},
    {"Kolmogorov-Volterra", "ODE", Make<TKVSystem>},
    {"Lorenz", "ODE", Make<TLorenzSystem>},
    {"Model for Henon-Heiles", "ODE", Make<TModelHHSystem>},
    {"Pendulum", "ODE", Make<TPendulumSystem>},
    {"Pendulum Varnak", "ODE", Make<TPendulum2System>},
    {"PendulumParam", "ODE", Make<TPendulum1System>},
    {"PendulumPoly", "ODE", Make<TPendulum3System>},
    {"Quadratical", "ODE", Make<TQuadrSystem>},
    {"Rayleigh", "ODE", Make<TRayleighSystem>},
    {"Roessler", "ODE", Make<TRoesslerSystem>},
    {"Rigid Body Dynamics", "ODE", Make<TRigidBodySystem>},
    {"Volterra", "ODE", Make<TVolterraSystem>},
    {"Brusselator PDE", "PDE (Diffusion)", Make<TBrusselatorPDESystem>},
    {"Fitz Hugh - Nagumo", "PDE (Diffusion)", Make<TFitzSystem>},
    {"Lengyel-Epstein", "PDE (Diffusion)", Make<TDiffusionCimaSystem>},
    {"Thermal Conductivity 2D", "PDE (Diffusion)", Make<TThermalConductEq2DSystem>},
    {"Neuron Model 1", "Semi-discrete", Make<TNekorkinSystem>},
    {"Neuron Model 2", "Semi-discrete", Make<THuertaBazhenovRSystem>},
}};

} // namespace

// The view points into the constant table, which lives as long as the program, so callers may keep
// it. The size of the array is written by hand and has to grow with each added row: one row too
// many does not compile, while a size too large leaves empty rows at the end, with null Name and
// null Create, that callers of this function would meet.
std::span<const TBuiltInSystem> BuiltInSystemTable() {
    return Table;
}

// A row with a null Create is passed over, so it shows up in the table but not in the catalogue.
// The name and category come from the row, and the new system goes straight into the call as a
// temporary unique_ptr, so no pointer to it is kept here. Nothing records that the function has
// run: a second call would construct every system again and offer it under the same name, so call
// it once per catalogue.
void RegisterBuiltInSystems() {
    for (const TBuiltInSystem& row : Table)
        if (row.Create)
            RegisterSystem(row.Name, row.Category, "", row.Create());
}

} // namespace tv
