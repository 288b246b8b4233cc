// Three levels of instances under the bench, with the same instance names
// (u_core, u_alu, lane[0]) under both clusters: only the full path tells
// them apart, and the two clusters count with different steps. A hundred
// generate blocks make the identifier codes longer than one character.
`timescale 1ns/1ns

module alu #(parameter STEP = 1) (
    input  wire        clk,
    input  wire        rst,
    output reg  [15:0] acc);
  always @(posedge clk)
    acc <= rst ? 16'd0 : acc + STEP;
endmodule

module core #(parameter STEP = 1) (
    input  wire        clk,
    input  wire        rst,
    output wire [15:0] acc,
    output reg  [3:0]  ticks);
  alu #(.STEP(STEP)) u_alu (.clk(clk), .rst(rst), .acc(acc));

  always @(posedge clk)
    ticks <= rst ? 4'd0 : ticks + 4'd1;

  genvar g;
  for (g = 0; g < 2; g = g + 1) begin : lane
    reg [1:0] bits;
    always @(posedge clk)
      bits <= rst ? 2'd0 : ticks[2*g +: 2];
  end
endmodule

module cluster #(parameter STEP = 1) (
    input  wire        clk,
    input  wire        rst,
    output wire [15:0] acc);
  wire [3:0] ticks;
  core #(.STEP(STEP)) u_core (.clk(clk), .rst(rst), .acc(acc), .ticks(ticks));
endmodule

module hierarchy_tb;
  reg clk = 0;
  reg rst = 1;
  wire [15:0] left_acc;
  wire [15:0] right_acc;

  cluster #(.STEP(1)) u_left (.clk(clk), .rst(rst), .acc(left_acc));
  cluster #(.STEP(7)) u_right (.clk(clk), .rst(rst), .acc(right_acc));

  // Enough signals that identifier codes take two characters.
  genvar k;
  for (k = 0; k < 100; k = k + 1) begin : tap
    reg [1:0] v;
    always @(posedge clk)
      v <= rst ? 2'd0 : left_acc[1:0] + k;
  end

  always #5 clk = ~clk;

  initial begin
    $dumpfile("hierarchy.vcd");
    $dumpvars(0, hierarchy_tb);
    #12 rst = 0;
    // Long enough for a few hundred thousand changes.
    #20000 $finish;
  end

  always @(negedge clk) if ($time < 50 || $time % 1280 == 0) begin
    $strobe("CHECK %0t hierarchy_tb.u_left.u_core.u_alu.acc h %h", $time, u_left.u_core.u_alu.acc);
    $strobe("CHECK %0t hierarchy_tb.u_right.u_core.u_alu.acc h %h", $time, u_right.u_core.u_alu.acc);
    $strobe("CHECK %0t hierarchy_tb.u_right.u_core.u_alu.acc u %0d", $time, u_right.u_core.u_alu.acc);
    $strobe("CHECK %0t hierarchy_tb.u_left.u_core.ticks b %b", $time, u_left.u_core.ticks);
    $strobe("CHECK %0t hierarchy_tb.u_right.u_core.lane[1].bits b %b", $time, u_right.u_core.lane[1].bits);
    $strobe("CHECK %0t hierarchy_tb.u_left.u_core.lane[0].bits[1:0] b %b", $time, u_left.u_core.lane[0].bits);
    $strobe("CHECK %0t hierarchy_tb.right_acc u %0d", $time, right_acc);
    $strobe("CHECK %0t hierarchy_tb.rst b %b", $time, rst);
    $strobe("CHECK %0t hierarchy_tb.tap[0].v b %b", $time, tap[0].v);
    $strobe("CHECK %0t hierarchy_tb.tap[57].v b %b", $time, tap[57].v);
    $strobe("CHECK %0t hierarchy_tb.tap[99].v u %0d", $time, tap[99].v);
`ifdef VERILATOR
    // Only Verilator dumps parameters.
    $strobe("CHECK %0t hierarchy_tb.u_right.u_core.u_alu.STEP u %0d", $time, u_right.u_core.u_alu.STEP);
`endif
  end
endmodule
